// desktop_session_bus.cpp: keeps the desktop from starting a D-Bus session bus of its own where
// the player's session has none.
//
// SDL's video asks for the session bus (to tell the screen saver and the input methods about
// the window). Where the session has no bus, as under a plain startx, a VNC or nested X server
// or ssh -X, the D-Bus library then launches one on the X display (dbus-launch --autolaunch):
// a start waits seconds for it, and its processes stay behind on the player's display when the
// game ends. The game needs nothing of such a bus, so where none exists it is told that there
// is none, and every user of the bus does without it at once.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/desktop/desktop.h"

namespace {

bool IsSocket(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

// The session names its bus in the environment, or keeps it in the user's runtime folder,
// where the D-Bus library looks when the environment names none.
bool SessionHasBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && address[0] != '\0') {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr && runtime[0] != '\0' && IsSocket(std::string(runtime) + "/bus");
}

} // namespace

void DesktopAvoidBusAutolaunch() {
    if (!SessionHasBus()) {
        // An address of no known kind: a connection to it fails at once, where an unset one
        // would autolaunch a bus.
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    }
}
