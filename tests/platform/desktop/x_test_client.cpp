// x_test_client.cpp: the X side of the real-window tests: Xvfb, window lookup, screenshots and
// input through the X test extension.
#include "tests/platform/desktop/x_test_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

// Starts an X server of its own and, on request, openbox, then acts as one more X client that
// inspects and drives the windows of other programs. XTestStart stores the connection and the
// server process in an XTestDisplay, which the later calls share until XTestStop releases them;
// the window manager can be started once that connection exists. Requests are mostly followed by
// XSync, so the server has handled them on return, but a manager or program may react later, which
// the XTestWaitFor functions poll for. Programs run by XTestSpawn report through pipes kept in an
// XTestChild, to be released with XTestKill.
extern char** environ;

namespace {

Display* Connection(XTestDisplay* display) {
    return static_cast<Display*>(display->connection);
}

// Deadlines are counted on the steady clock, so a change of the system time can neither cut a wait
// short nor stretch it.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Pause(int32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// X errors (a window that vanished between two requests) are expected in tests: ignore them.
int IgnoreXError(Display*, XErrorEvent*) {
    // Xlib ignores this value. What matters is that the handler returns at all: Xlib's default one
    // prints the error and ends the process. Failures then show in the zero or null results of the
    // requests that have a reply.
    return 0;
}

bool XvfbInstalled() {
    return access("/usr/bin/Xvfb", X_OK) == 0;
}

bool OpenboxInstalled() {
    return access("/usr/bin/openbox", X_OK) == 0;
}

// Runs the command given at build time by TOVRIN_ENSURE_PACKAGES; without that macro it does
// nothing. A failure is only printed, so callers must look for the program again afterwards.
void EnsurePackages(const char* packages) {
#ifdef TOVRIN_ENSURE_PACKAGES
    // The text goes through the shell unquoted, which is how "xvfb xauth" becomes two arguments.
    // The installer's own output is sent to stderr, keeping the stdout of the tests free of it.
    std::string command = std::string(TOVRIN_ENSURE_PACKAGES) + " " + packages + " >&2";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "x_test_client: could not install %s\n", packages);
    }
#else
    (void)packages;
#endif
}

void EnsureXvfb() {
    if (!XvfbInstalled()) {
        EnsurePackages("xvfb xauth");
    }
}

// The values of a property of 32-bit items (windows, atoms, cardinals); empty when unset.
std::vector<unsigned long> ReadLongs(Display* connection, Window window, const char* name) {
    std::vector<unsigned long> values;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // False means the atom is created when the server does not know the name yet, so a property
    // nobody has set reads as empty rather than failing here.
    Atom property = XInternAtom(connection, name, False);
    // The length is in 32-bit units, so at most 4096 items are read and a longer list is cut
    // there. AnyPropertyType accepts the property whatever its type, and the format is checked
    // below instead.
    if (XGetWindowProperty(connection, window, property, 0, 4096, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
        if (format == 32) {
            // Format-32 properties come as longs on the client side.
            const auto* items = reinterpret_cast<const unsigned long*>(data);
            // The count is in items, not bytes. Stepping through the data as 4-byte integers would
            // go wrong where a long has 8 bytes.
            values.assign(items, items + count);
        }
        // Xlib allocated the buffer, so it is freed whether or not the format was the wanted one.
        XFree(data);
    }
    return values;
}

bool Contains(const std::vector<unsigned long>& values, unsigned long wanted) {
    for (unsigned long value : values) {
        if (value == wanted) {
            return true;
        }
    }
    return false;
}

// Sends a request to the window manager in the form the desktop conventions ask for: a client
// message about the window, delivered to the root. True means that the event went out, not that a
// manager acted on it.
bool SendToRoot(Display* connection, Window window, const char* type, long first, long second) {
    XEvent event;
    // Clears the data items that are not set below, so the receiver reads zeros there and not
    // stack contents.
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    // A window manager listens on the root with these two masks, so the event reaches it even
    // though the window named in the message belongs to another client.
    bool sent = XSendEvent(connection, DefaultRootWindow(connection), False,
                           SubstructureRedirectMask | SubstructureNotifyMask, &event) != 0;
    XSync(connection, False);
    return sent;
}

// Reads a text property as raw bytes, without converting its encoding. A missing property, a
// vanished window and a format other than 8 all give an empty string.
std::string ReadProperty(Display* connection, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string value;
    // 1024 units of 32 bits are 4096 bytes, so a longer text comes back cut.
    if (XGetWindowProperty(connection, window, property, 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
        if (format == 8) {
            value.assign(reinterpret_cast<const char*>(data), count);
        }
        XFree(data);
    }
    return value;
}

// Prefers the newer UTF-8 name and falls back to the classic one, since a program may set just one
// of them.
std::string WindowTitle(Display* connection, Window window) {
    std::string title =
        ReadProperty(connection, window, XInternAtom(connection, "_NET_WM_NAME", False));
    return title.empty() ? ReadProperty(connection, window, XA_WM_NAME) : title;
}

// IsViewable requires the window and all its ancestors to be mapped, so a mapped window inside an
// unmapped frame does not count. A window that has vanished gives false.
bool Viewable(Display* connection, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(connection, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

// Walks the tree depth first, because a window manager usually puts a program's window inside a
// frame of its own and it is then no direct child of the root. Siblings are tried from the bottom
// of the stack up, and the first match ends the walk.
Window Search(Display* connection, Window parent, const std::string& title, Atom netName) {
    Window root = 0;
    Window parentOut = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // A parent that vanished since its own parent was listed counts as having no match, and the
    // walk goes on with its siblings.
    if (XQueryTree(connection, parent, &root, &parentOut, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        Window child = children[i];
        // Either name may match. A window with neither property reads as an empty title, so
        // searching for an empty title finds the first viewable unnamed window.
        if ((ReadProperty(connection, child, netName) == title ||
             ReadProperty(connection, child, XA_WM_NAME) == title) &&
            Viewable(connection, child)) {
            found = child;
        } else {
            // Reached as well by a window with the right title that is not viewable; its children
            // are still searched.
            found = Search(connection, child, title, netName);
        }
    }
    // The list of children belongs to the caller of XQueryTree. The loop leaves through its
    // condition rather than a return, so each level of the recursion frees its list here.
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// Turns a point inside the window into screen coordinates by asking the server, which takes frames
// and nested parents into account. Gives false when the window no longer exists.
bool ToRoot(Display* connection, Window window, int32_t x, int32_t y, int* rootX, int* rootY) {
    Window child = 0;
    return XTranslateCoordinates(connection, window, DefaultRootWindow(connection), x, y, rootX,
                                 rootY, &child) != 0;
}

// Counts the zero bits below the mask: 0xFF00 gives 8. The test for zero is needed, as a mask
// without any set bit would otherwise keep the loop running for ever.
int MaskShift(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Scales one colour of a pixel to 0..255 whatever the width of its mask. With mask 0xF800 the
// shift is 11 and the top value 31, so a stored 16 becomes 16 * 255 / 31 = 131, and 31 becomes
// 255.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
    // Without this test the division below would divide by zero.
    if (mask == 0) {
        return 0;
    }
    unsigned long value = (pixel & mask) >> MaskShift(mask);
    unsigned long top = mask >> MaskShift(mask);
    return static_cast<uint8_t>(value * 255 / top);
}

// Reads until nothing more is there. End of file and an error both end the loop, so the descriptor
// must be non-blocking, or the call would wait for as long as the writer lives.
void ReadAvailable(int fd, std::string* into) {
    char buffer[4096];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into->append(buffer, static_cast<size_t>(got));
            continue;
        }
        return;
    }
}

} // namespace

// Makes up to three attempts to start a server and connect to it. The connection must be null on
// entry, since the connecting loop runs only while it is. On failure the error text is that of the
// last attempt.
bool XTestStart(XTestDisplay* display, int32_t width, int32_t height) {
    EnsureXvfb();
    if (!XvfbInstalled()) {
        display->error = "Xvfb is not installed (Debian package xvfb)";
        return false;
    }
    // The handler holds for the whole process, not for one connection, and is in place before the
    // first connection is opened.
    XSetErrorHandler(IgnoreXError);
    // A server that does not report or cannot be reached leads to another attempt; a failed pipe
    // or fork, or a missing XTEST extension, ends the function at once.
    for (int attempt = 0; attempt < 3; ++attempt) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            display->error = "no pipe for Xvfb";
            return false;
        }
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::string fdText = std::to_string(pipeFds[1]);
        pid_t pid = fork();
        if (pid == 0) {
            // The child keeps just the write end, whose number it passes to Xvfb as text.
            close(pipeFds[0]);
            int devNull = open("/dev/null", O_RDWR);
            if (devNull >= 0) {
                dup2(devNull, 0);
                dup2(devNull, 1);
                dup2(devNull, 2);
            }
            // With -displayfd the server picks a free display number itself, so tests running side
            // by side do not collide. With -noreset it keeps its state when the last client
            // leaves.
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0",
                  screen.c_str(), "-nolisten", "tcp", "-noreset", "-fp", "built-ins",
                  static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the exit handlers and the buffered output
            // the child copied from the test process. Its end of the pipe closes with it, which
            // the parent sees as end of file.
            _exit(127);
        }
        // The parent must give up its copy of the write end. Otherwise a server that dies early
        // would never produce end of file, and the loop below would wait its full 20 seconds.
        close(pipeFds[1]);
        if (pid < 0) {
            close(pipeFds[0]);
            display->error = "cannot start Xvfb";
            return false;
        }
        // Xvfb writes the display number it took once it accepts connections.
        std::string number;
        int64_t deadline = NowMs() + 20000;
        // The number may arrive in pieces, such as "9" and then "9" with the newline, so the
        // newline marks it as complete.
        while (NowMs() < deadline && number.find('\n') == std::string::npos) {
            pollfd watch{pipeFds[0], POLLIN, 0};
            if (poll(&watch, 1, 200) > 0) {
                char buffer[32];
                ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
                if (got <= 0) {
                    break;
                }
                number.append(buffer, static_cast<size_t>(got));
            }
        }
        close(pipeFds[0]);
        // Covers the timeout as well as a server that closed the pipe early. The process is killed
        // and reaped before the next attempt, so none is left behind.
        if (number.find('\n') == std::string::npos) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            display->error = "Xvfb did not start";
            continue;
        }
        char name[32];
        // atoi stops at the newline, so the text 99 followed by a newline gives the display name
        // ":99".
        std::snprintf(name, sizeof name, ":%d", std::atoi(number.c_str()));
        display->name = std::string(name);
        // Stored before connecting, so that XTestStop can end the server if the connection fails.
        display->serverPid = pid;
        for (int tries = 0; tries < 50 && display->connection == nullptr; ++tries) {
            display->connection = XOpenDisplay(display->name.c_str());
            if (display->connection == nullptr) {
                Pause(100);
            }
        }
        if (display->connection == nullptr) {
            // Ends the server and clears its pid, so the next attempt starts from a clean
            // structure.
            XTestStop(display);
            display->error = "cannot connect to Xvfb at " + display->name;
            continue;
        }
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        // Pointer, button and key input further down all rest on this extension, so its absence is
        // found here and not in the middle of a test.
        if (!XTestQueryExtension(Connection(display), &event, &error, &major, &minor)) {
            XTestStop(display);
            display->error = "Xvfb has no XTEST extension";
            return false;
        }
        display->width = width;
        display->height = height;
        display->error.clear();
        return true;
    }
    return false;
}

// openbox announces itself before it has finished starting, and a window mapped in that moment
// can go unanswered: the window stays unmapped, and SDL waits for its map notification for
// ever. A window of our own, asked again until the manager maps it, shows that the manager
// takes new windows now.
bool ManagerMapsWindows(Display* connection, int64_t deadline) {
    Window window =
        XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, 16, 16, 0, 0, 0);
    // Selected before the first map request; otherwise the notification could be missed.
    XSelectInput(connection, window, StructureNotifyMask);
    bool mapped = false;
    while (!mapped && NowMs() < deadline) {
        // Asks again every 250 ms, since a request the manager missed while starting would never
        // be answered. Asking for a window that is already mapped changes nothing.
        XMapWindow(connection, window);
        XFlush(connection);
        int64_t retry = NowMs() + 250;
        while (!mapped && NowMs() < retry) {
            XEvent event;
            // Takes all waiting map notifications of this window, leaving none in the queue, and
            // does not touch those of other windows.
            while (XCheckTypedWindowEvent(connection, window, MapNotify, &event)) {
                mapped = true;
            }
            if (!mapped) {
                Pause(10);
            }
        }
    }
    XDestroyWindow(connection, window);
    XSync(connection, False);
    return mapped;
}

// Needs a display started by XTestStart. On a timeout the manager's pid stays stored, so XTestStop
// must still be called to end it.
bool XTestStartWindowManager(XTestDisplay* display) {
    if (!OpenboxInstalled()) {
        EnsurePackages("openbox");
    }
    // Looks again, since the installation may have failed or may not be compiled in at all.
    if (!OpenboxInstalled()) {
        display->error = "openbox is not installed (Debian package openbox)";
        return false;
    }
    Display* connection = Connection(display);
    if (connection == nullptr) {
        display->error = "no display to manage";
        return false;
    }
    pid_t pid = fork();
    if (pid == 0) {
        int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, 0);
            dup2(devNull, 1);
            dup2(devNull, 2);
        }
        // Set after the fork, so the environment of the test process keeps its own DISPLAY.
        setenv("DISPLAY", display->name.c_str(), 1);
        execl("/usr/bin/openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) {
        display->error = "cannot start openbox";
        return false;
    }
    display->managerPid = pid;
    // A window manager announces itself on the root window once it manages windows.
    Window root = DefaultRootWindow(connection);
    // One 20-second limit covers both the announcement and the trial window, which gets whatever
    // time is left.
    int64_t deadline = NowMs() + 20000;
    while (NowMs() < deadline) {
        std::vector<unsigned long> check = ReadLongs(connection, root, "_NET_SUPPORTING_WM_CHECK");
        // Both properties must be there: the first names the manager's own window, the second
        // lists the features it supports.
        if (!check.empty() && !ReadLongs(connection, root, "_NET_SUPPORTED").empty()) {
            if (ManagerMapsWindows(connection, deadline)) {
                return true;
            }
            break;
        }
        // Notices a manager that exited by itself. The call has also reaped it, so the pid is
        // cleared: XTestStop must not signal a number the system may give to another process.
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            display->managerPid = -1;
            break;
        }
        Pause(50);
    }
    display->error = "openbox did not start managing windows";
    return false;
}

// Stops the manager first, then closes the connection, then ends the server, so neither client
// loses the server under it. It may be called on a half-started display or twice, because each
// part is skipped when it is not set and cleared once released. The name and the error text stay
// as they are.
void XTestStop(XTestDisplay* display) {
    if (display->managerPid > 0) {
        kill(display->managerPid, SIGTERM);
        int64_t deadline = NowMs() + 5000;
        // 0 means that the process still runs. Its pid, or -1 when there is nothing to wait for,
        // ends the loop.
        while (waitpid(display->managerPid, nullptr, WNOHANG) == 0) {
            if (NowMs() > deadline) {
                // A process that ignores SIGTERM for 5 seconds is killed, after which the blocking
                // wait returns soon and leaves no zombie.
                kill(display->managerPid, SIGKILL);
                waitpid(display->managerPid, nullptr, 0);
                break;
            }
            Pause(20);
        }
        display->managerPid = -1;
    }
    if (display->connection != nullptr) {
        XCloseDisplay(Connection(display));
        display->connection = nullptr;
    }
    if (display->serverPid > 0) {
        kill(display->serverPid, SIGTERM);
        int64_t deadline = NowMs() + 5000;
        while (waitpid(display->serverPid, nullptr, WNOHANG) == 0) {
            if (NowMs() > deadline) {
                kill(display->serverPid, SIGKILL);
                waitpid(display->serverPid, nullptr, 0);
                break;
            }
            Pause(20);
        }
        display->serverPid = -1;
    }
}

// Finds a window a user could see; a minimised one is not viewable and gives 0.
// XTestFindListedWindow finds those too, with the help of a window manager.
uint64_t XTestFindWindow(XTestDisplay* display, const std::string& title) {
    Display* connection = Connection(display);
    if (connection == nullptr) {
        return 0;
    }
    XSync(connection, False);
    Atom netName = XInternAtom(connection, "_NET_WM_NAME", False);
    return Search(connection, DefaultRootWindow(connection), title, netName);
}

// Looks at least once, even with a timeout of 0, and checks the window before the clock, so one
// that turns up in the last round still counts.
uint64_t XTestWaitForWindow(XTestDisplay* display, const std::string& title, int32_t timeoutMs) {
    int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        uint64_t window = XTestFindWindow(display, title);
        if (window != 0 || NowMs() >= deadline) {
            return window;
        }
        Pause(50);
    }
}

// Gone means that no viewable window has the title, so hiding or minimising the window satisfies
// it as well as destroying it.
bool XTestWaitForWindowGone(XTestDisplay* display, const std::string& title, int32_t timeoutMs) {
    int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        if (XTestFindWindow(display, title) == 0) {
            return true;
        }
        if (NowMs() >= deadline) {
            return false;
        }
        Pause(50);
    }
}

bool XTestWaitForSize(XTestDisplay* display, uint64_t window, int32_t width, int32_t height,
                      int32_t timeoutMs) {
    int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        // The size is that of the window itself, without the manager's frame.
        XTestGeometry geometry = XTestWindowGeometry(display, window);
        if (geometry.width == width && geometry.height == height) {
            return true;
        }
        if (NowMs() >= deadline) {
            return false;
        }
        Pause(50);
    }
}

// Gives the position on the screen and the size without the border. A missing connection or a
// vanished window gives a default-built geometry, so callers can't tell the reason.
XTestGeometry XTestWindowGeometry(XTestDisplay* display, uint64_t window) {
    Display* connection = Connection(display);
    XTestGeometry geometry;
    XWindowAttributes attributes;
    if (connection == nullptr || XGetWindowAttributes(connection, window, &attributes) == 0) {
        return geometry;
    }
    int rootX = 0;
    int rootY = 0;
    // The x and y in the attributes are relative to the parent, which under a window manager is
    // the frame, so the window's own corner is translated to the root.
    ToRoot(connection, window, 0, 0, &rootX, &rootY);
    geometry.x = rootX;
    geometry.y = rootY;
    geometry.width = attributes.width;
    geometry.height = attributes.height;
    return geometry;
}

// Counts up to 1000 matching font names. -1 stands for a missing connection, and 0 for a server
// that has no such font.
int32_t XTestCountFonts(XTestDisplay* display, const char* pattern) {
    Display* connection = Connection(display);
    if (connection == nullptr) {
        return -1;
    }
    int count = 0;
    char** names = XListFonts(connection, pattern, 1000, &count);
    if (names != nullptr) {
        XFreeFontNames(names);
    }
    return count;
}

// Gives the window that this one was declared to belong to, as dialogs do, or 0 when it declares
// none.
uint64_t XTestTransientFor(XTestDisplay* display, uint64_t window) {
    Display* connection = Connection(display);
    Window owner = 0;
    if (connection == nullptr || XGetTransientForHint(connection, window, &owner) == 0) {
        return 0;
    }
    return owner;
}

std::string XTestWindowClass(XTestDisplay* display, uint64_t window) {
    Display* connection = Connection(display);
    // The property holds two strings, of which the class is returned and the instance name
    // dropped. Xlib allocates each separately, so both are freed, after the class has been copied.
    XClassHint hint{nullptr, nullptr};
    if (connection == nullptr || XGetClassHint(connection, window, &hint) == 0) {
        return {};
    }
    std::string name = hint.res_class != nullptr ? hint.res_class : "";
    if (hint.res_name != nullptr) {
        XFree(hint.res_name);
    }
    if (hint.res_class != nullptr) {
        XFree(hint.res_class);
    }
    return name;
}

bool XTestWindowIconSize(XTestDisplay* display, uint64_t window, int32_t* width, int32_t* height) {
    Display* connection = Connection(display);
    if (connection == nullptr) {
        return false;
    }
    Atom icon = XInternAtom(connection, "_NET_WM_ICON", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    // The property starts with width and height, followed by the pixels, so reading two items
    // avoids fetching the picture. When several icon sizes are stored, this is the first one.
    if (XGetWindowProperty(connection, window, icon, 0, 2, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        // With fewer than two items or another format, both outputs keep the values they had.
        if (format == 32 && count == 2) {
            // Format-32 properties come as longs on the client side.
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            *width = static_cast<int32_t>(values[0]);
            *height = static_cast<int32_t>(values[1]);
            found = true;
        }
        XFree(data);
    }
    return found;
}

// True tells that the request was sent. Under a window manager the request goes to the manager,
// which may change or delay it, so XTestWaitForSize is needed to see the result.
bool XTestResizeWindow(XTestDisplay* display, uint64_t window, int32_t width, int32_t height) {
    Display* connection = Connection(display);
    if (connection == nullptr) {
        return false;
    }
    XResizeWindow(connection, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(connection, False);
    return true;
}

// Gathers a snapshot from several requests, so a window in the middle of a change can show a mixed
// state; XTestWaitForState polls until it settles.
XTestWindowState XTestReadWindowState(XTestDisplay* display, uint64_t window) {
    XTestWindowState state;
    Display* connection = Connection(display);
    if (connection == nullptr || window == 0) {
        return state;
    }
    XSync(connection, False);
    Window root = DefaultRootWindow(connection);
    state.listed = Contains(ReadLongs(connection, root, "_NET_CLIENT_LIST"), window);
    std::vector<unsigned long> wmState = ReadLongs(connection, window, "WM_STATE");
    // The first item is the state set by the manager. 0 also stands for a property that is not
    // set.
    state.wmState = wmState.empty() ? 0 : static_cast<int32_t>(wmState[0]);
    std::vector<unsigned long> netState = ReadLongs(connection, window, "_NET_WM_STATE");
    state.hidden = Contains(netState, XInternAtom(connection, "_NET_WM_STATE_HIDDEN", False));
    state.fullScreen =
        Contains(netState, XInternAtom(connection, "_NET_WM_STATE_FULLSCREEN", False));
    state.viewable = Viewable(connection, window);
    std::vector<unsigned long> active = ReadLongs(connection, root, "_NET_ACTIVE_WINDOW");
    state.focused = !active.empty() && active[0] == window;
    return state;
}

// The manager's list, the WM_STATE value and the hidden flag must all agree, so a window halfway
// through minimising does not pass.
bool XTestIsMinimised(const XTestWindowState& state) {
    return state.listed && state.wmState == IconicState && state.hidden;
}

// Not the opposite of XTestIsMinimised: a window that is withdrawn or still changing fails both.
// To wait for either state, wait for that test rather than for the other to fail.
bool XTestIsShown(const XTestWindowState& state) {
    return state.listed && state.wmState == NormalState && !state.hidden && state.viewable;
}

// Takes a test such as XTestIsShown and hands it a fresh snapshot every round, at least once even
// with a timeout of 0.
bool XTestWaitForState(XTestDisplay* display, uint64_t window,
                       bool (*wanted)(const XTestWindowState&), int32_t timeoutMs) {
    int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        if (wanted(XTestReadWindowState(display, window))) {
            return true;
        }
        if (NowMs() >= deadline) {
            return false;
        }
        Pause(20);
    }
}

// Searches the window manager's own list, so a minimised window is found too. Without a manager
// there is no list and the result is 0.
uint64_t XTestFindListedWindow(XTestDisplay* display, const std::string& title) {
    Display* connection = Connection(display);
    if (connection == nullptr) {
        return 0;
    }
    XSync(connection, False);
    for (unsigned long window :
         ReadLongs(connection, DefaultRootWindow(connection), "_NET_CLIENT_LIST")) {
        if (WindowTitle(connection, window) == title) {
            return window;
        }
    }
    return 0;
}

bool XTestMinimumSize(XTestDisplay* display, uint64_t window, int32_t* width, int32_t* height) {
    Display* connection = Connection(display);
    XSizeHints* hints = XAllocSizeHints();
    long supplied = 0;
    bool found = false;
    // The order matters: the pointers are checked before they are used, and the flag is read after
    // the call has filled the hints. Without PMinSize the program set no minimum, and the outputs
    // stay untouched.
    if (connection != nullptr && hints != nullptr &&
        XGetWMNormalHints(connection, window, hints, &supplied) != 0 &&
        (hints->flags & PMinSize) != 0) {
        *width = hints->min_width;
        *height = hints->min_height;
        found = true;
    }
    if (hints != nullptr) {
        XFree(hints);
    }
    return found;
}

bool XTestFrameExtents(XTestDisplay* display, uint64_t window, int32_t* left, int32_t* right,
                       int32_t* top, int32_t* bottom) {
    Display* connection = Connection(display);
    if (connection == nullptr) {
        return false;
    }
    // The manager sets this on the client window, in the order left, right, top, bottom. A missing
    // property gives an empty list, which the size check turns into false.
    std::vector<unsigned long> extents = ReadLongs(connection, window, "_NET_FRAME_EXTENTS");
    if (extents.size() != 4) {
        return false;
    }
    *left = static_cast<int32_t>(extents[0]);
    *right = static_cast<int32_t>(extents[1]);
    *top = static_cast<int32_t>(extents[2]);
    *bottom = static_cast<int32_t>(extents[3]);
    return true;
}

// Minimising is a request to the window manager, so true means it was sent; waiting with
// XTestIsMinimised shows whether it was carried out.
bool XTestIconify(XTestDisplay* display, uint64_t window) {
    Display* connection = Connection(display);
    if (connection == nullptr) {
        return false;
    }
    bool sent = XIconifyWindow(connection, window, DefaultScreen(connection)) != 0;
    XSync(connection, False);
    return sent;
}

bool XTestActivate(XTestDisplay* display, uint64_t window) {
    Display* connection = Connection(display);
    if (connection == nullptr) {
        return false;
    }
    // A window on another virtual desktop (the wheel over the desktop switches them): a taskbar
    // shows its desktop first.
    std::vector<unsigned long> desktop = ReadLongs(connection, window, "_NET_WM_DESKTOP");
    std::vector<unsigned long> current =
        ReadLongs(connection, DefaultRootWindow(connection), "_NET_CURRENT_DESKTOP");
    // Without a manager that supports desktops one of the lists is empty, and the switch is
    // skipped.
    if (desktop.size() == 1 && current.size() == 1 && desktop[0] != current[0] &&
        desktop[0] != 0xFFFFFFFFul) {
        SendToRoot(connection, DefaultRootWindow(connection), "_NET_CURRENT_DESKTOP",
                   static_cast<long>(desktop[0]), CurrentTime);
    }
    // Source 2: a pager or taskbar, which window managers always obey.
    return SendToRoot(connection, window, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
}

// Desktops count from 0. It returns once the manager has published the new number, or gives up
// after 100 looks 20 ms apart, about 2 seconds.
bool XTestShowDesktop(XTestDisplay* display, int32_t desktop) {
    Display* connection = Connection(display);
    if (connection == nullptr) {
        return false;
    }
    Window root = DefaultRootWindow(connection);
    if (!SendToRoot(connection, root, "_NET_CURRENT_DESKTOP", desktop, CurrentTime)) {
        return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::vector<unsigned long> current = ReadLongs(connection, root, "_NET_CURRENT_DESKTOP");
        if (current.size() == 1 && current[0] == static_cast<unsigned long>(desktop)) {
            return true;
        }
        Pause(20);
    }
    return false;
}

// The window belongs to the connection of the test, not to the program under test, so it can take
// the focus from it or cover it. It lasts until XTestDestroyWindow or until the connection closes.
uint64_t XTestOpenOtherWindow(XTestDisplay* display, const std::string& title) {
    Display* connection = Connection(display);
    if (connection == nullptr) {
        return 0;
    }
    int screen = DefaultScreen(connection);
    Window window =
        XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, 200, 150, 0,
                            BlackPixel(connection, screen), WhitePixel(connection, screen));
    if (window == 0) {
        return 0;
    }
    XStoreName(connection, window, title.c_str());
    XWMHints* hints = XAllocWMHints();
    if (hints != nullptr) {
        // The flags say which fields of the hints count. The input hint tells the manager that it
        // may give this window the keyboard focus.
        hints->flags = InputHint | StateHint;
        hints->input = True;
        hints->initial_state = NormalState;
        XSetWMHints(connection, window, hints);
        XFree(hints);
    }
    XMapRaised(connection, window);
    XSync(connection, False);
    return window;
}

// The server removes the window at once without asking its owner, unlike XTestCloseWindow, which
// sends a request the program can refuse.
bool XTestDestroyWindow(XTestDisplay* display, uint64_t window) {
    Display* connection = Connection(display);
    if (connection == nullptr) {
        return false;
    }
    XDestroyWindow(connection, window);
    XSync(connection, False);
    return true;
}

bool XTestMoveWindow(XTestDisplay* display, uint64_t window, int32_t x, int32_t y) {
    Display* connection = Connection(display);
    if (connection == nullptr) {
        return false;
    }
    XMoveWindow(connection, window, x, y);
    XSync(connection, False);
    return true;
}

namespace {

// The first title in the window or below it, for telling a frame by its client.
std::string TitleWithin(Display* connection, Window window, int32_t depth) {
    std::string title = ReadProperty(connection, window, XA_WM_NAME);
    if (!title.empty() || depth == 0) {
        return title;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(connection, window, &root, &parent, &children, &count) == 0) {
        return title;
    }
    for (unsigned int i = 0; i < count && title.empty(); ++i) {
        title = TitleWithin(connection, children[i], depth - 1);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return title;
}

} // namespace

// Describes each viewable top-level window that is stacked higher and overlaps the given one, from
// lower to higher. An empty list can also mean that a request failed.
std::vector<std::string> XTestWindowsAbove(XTestDisplay* display, uint64_t window) {
    std::vector<std::string> above;
    Display* connection = Connection(display);
    if (connection == nullptr) {
        return above;
    }
    Window rootWindow = DefaultRootWindow(connection);
    // The window's own top-level ancestor: its frame under a window manager.
    Window top = window;
    // Climbs until the parent is the root. Only children of the root are stacked against each
    // other there, so the client's own id would not be found among them under a reparenting
    // manager.
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(connection, top, &root, &parent, &children, &count) == 0) {
            return above;
        }
        if (children != nullptr) {
            XFree(children);
        }
        // The parent is 0 when the given window is the root itself, which would otherwise send the
        // loop past the top of the tree.
        if (parent == rootWindow || parent == 0) {
            break;
        }
        top = parent;
    }
    XTestGeometry mine = XTestWindowGeometry(display, window);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(connection, rootWindow, &root, &parent, &children, &count) == 0) {
        return above;
    }
    bool past = false;
    for (unsigned int i = 0; i < count; ++i) { // bottom to top
        if (children[i] == top) {
            past = true;
            continue;
        }
        XWindowAttributes a;
        // Windows before our own in the list lie below it, and those not viewable hide nothing.
        if (!past || XGetWindowAttributes(connection, children[i], &a) == 0 ||
            a.map_state != IsViewable) {
            continue;
        }
        // Edges that merely touch do not overlap: with ours covering x from 0 to 99, a window at x
        // = 100 fails the test 100 < 0 + 100. Both rectangles are in screen coordinates, as the
        // parent of these windows is the root.
        bool overlaps = a.x < mine.x + mine.width && mine.x < a.x + a.width &&
                        a.y < mine.y + mine.height && mine.y < a.y + a.height;
        if (!overlaps) {
            continue;
        }
        char text[96];
        // A 200x150 menu at x 10 and y -5 gives an entry like "0x400001 200x150+10-5 override ",
        // followed by the title found in it.
        std::snprintf(text, sizeof text, "0x%lx %dx%d%+d%+d%s ", children[i], a.width, a.height,
                      a.x, a.y, a.override_redirect ? " override" : "");
        above.push_back(text + TitleWithin(connection, children[i], 3));
    }
    if (children != nullptr) {
        XFree(children);
    }
    return above;
}

bool XTestScreenshot(XTestDisplay* display, uint64_t window, XTestImage* image) {
    Display* connection = Connection(display);
    XWindowAttributes attributes;
    if (connection == nullptr || XGetWindowAttributes(connection, window, &attributes) == 0) {
        return false;
    }
    // The area is relative to the window, hence 0, 0. A window partly off the screen fails there;
    // XTestVisibleArea gives the part that can be taken.
    return XTestScreenshotArea(display, window,
                               XTestGeometry{0, 0, attributes.width, attributes.height}, image);
}

// Clips the window to the screen and returns the rest in window coordinates, ready for
// XTestScreenshotArea. On a screen 800 wide, a window 200 wide at x = -30 gives left 30 and width
// 170; at x = 700 it gives left 0 and width 100.
XTestGeometry XTestVisibleArea(XTestDisplay* display, uint64_t window) {
    XTestGeometry geometry = XTestWindowGeometry(display, window);
    int32_t left = std::max(0, -geometry.x);
    int32_t top = std::max(0, -geometry.y);
    int32_t right = std::min(geometry.width, display->width - geometry.x);
    int32_t bottom = std::min(geometry.height, display->height - geometry.y);
    // Nothing of the window is on the screen, or it has no size.
    if (right <= left || bottom <= top) {
        return XTestGeometry{};
    }
    return XTestGeometry{left, top, right - left, bottom - top};
}

bool XTestScreenshotArea(XTestDisplay* display, uint64_t window, const XTestGeometry& area,
                         XTestImage* image) {
    Display* connection = Connection(display);
    if (connection == nullptr || area.width <= 0 || area.height <= 0) {
        return false;
    }
    XSync(connection, False);
    // A part outside the screen fails the request (BadMatch): no picture, the error ignored.
    XImage* shot = XGetImage(connection, window, area.x, area.y, static_cast<unsigned>(area.width),
                             static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    if (shot == nullptr) {
        return false;
    }
    // The image is changed only after the server has delivered the picture, so a failed call
    // leaves the caller's image as it was.
    image->width = area.width;
    image->height = area.height;
    image->rgb.assign(static_cast<size_t>(image->width) * image->height * 3, 0);
    for (int32_t y = 0; y < image->height; ++y) {
        for (int32_t x = 0; x < image->width; ++x) {
            unsigned long pixel = XGetPixel(shot, x, y);
            // Three bytes per pixel, rows from the top without padding: in an image 10 wide, the
            // pixel x = 2, y = 1 starts at (1 * 10 + 2) * 3 = 36.
            uint8_t* out = &image->rgb[(static_cast<size_t>(y) * image->width + x) * 3];
            out[0] = Channel(pixel, shot->red_mask);
            out[1] = Channel(pixel, shot->green_mask);
            out[2] = Channel(pixel, shot->blue_mask);
        }
    }
    XDestroyImage(shot);
    return true;
}

// Starts reporting drawing in the window, for XTestWaitDrawing to pick up. The watch must be valid
// on entry, with damage 0 or an earlier watch, which is ended first.
bool XTestWatchDrawing(XTestDisplay* display, uint64_t window, XTestDrawingWatch* watch) {
    Display* connection = Connection(display);
    int errorBase = 0;
    if (connection == nullptr ||
        !XDamageQueryExtension(connection, &watch->eventBase, &errorBase)) {
        return false;
    }
    XTestStopWatching(display, watch);
    // Every drawing request is reported with its rectangle; nothing needs to be acknowledged.
    watch->damage = XDamageCreate(connection, window, XDamageReportRawRectangles);
    // Once this returns the server has the watch in place, so drawing done from here on is
    // reported.
    XSync(connection, False);
    return watch->damage != 0;
}

// Returns one drawing report per call, the oldest first; later ones stay queued for the next call.
// Reports of other watches on the same connection are thrown away, so use one watch at a time.
bool XTestWaitDrawing(XTestDisplay* display, XTestDrawingWatch* watch, int32_t timeoutMs,
                      XTestDrawing* drawing) {
    Display* connection = Connection(display);
    if (connection == nullptr || watch->damage == 0) {
        return false;
    }
    int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        XEvent event;
        // Looks in Xlib's queue and reads what the connection holds, never waiting.
        while (XCheckTypedEvent(connection, watch->eventBase + XDamageNotify, &event)) {
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
            if (notify.damage != watch->damage) {
                continue; // an earlier watch's
            }
            drawing->area =
                XTestGeometry{notify.area.x, notify.area.y, notify.area.width, notify.area.height};
            drawing->serverTime = static_cast<uint32_t>(notify.timestamp);
            return true;
        }
        // Reached when no report was queued, so a timeout of 0 still delivers one that is already
        // there.
        int64_t left = deadline - NowMs();
        if (left <= 0) {
            return false;
        }
        pollfd watched{ConnectionNumber(connection), POLLIN, 0};
        // Wakes on whatever the server sends, and also on a signal, so the result is not looked
        // at: the loop checks the queue and the clock again.
        poll(&watched, 1, static_cast<int>(left));
    }
}

void XTestStopWatching(XTestDisplay* display, XTestDrawingWatch* watch) {
    Display* connection = Connection(display);
    if (connection == nullptr || watch->damage == 0) {
        return;
    }
    XDamageDestroy(connection, watch->damage);
    // After this the server sends no more reports for the watch, and those already sent are in
    // Xlib's queue, where the loop below removes them.
    XSync(connection, False);
    XEvent event;
    while (XCheckTypedEvent(connection, watch->eventBase + XDamageNotify, &event)) {
    }
    watch->damage = 0;
}

// Gives the time on the clock that also stamps the drawing reports, so the two can be compared. 0
// means that there was no connection or no answer.
uint32_t XTestServerTime(XTestDisplay* display) {
    Display* connection = Connection(display);
    if (connection == nullptr) {
        return 0;
    }
    // A property change on the root carries the server's time; appending nothing changes nothing.
    Window root = DefaultRootWindow(connection);
    Atom name = XInternAtom(connection, "TOVRIN_TEST_CLOCK", False);
    XWindowAttributes attributes{};
    XGetWindowAttributes(connection, root, &attributes);
    // Adds to the events this connection already selects on the root, because XSelectInput
    // replaces the whole mask; the old mask is put back at the end.
    XSelectInput(connection, root, attributes.your_event_mask | PropertyChangeMask);
    XChangeProperty(connection, root, name, XA_CARDINAL, 32, PropModeAppend, nullptr, 0);
    // The notification comes before the reply to this sync, so it is in the queue when the loop
    // looks for it.
    XSync(connection, False);
    XEvent event;
    uint32_t time = 0;
    while (XCheckTypedWindowEvent(connection, root, PropertyNotify, &event)) {
        // Other properties of the root change too, and their notifications are dropped. With
        // several of our own waiting, the last one wins.
        if (event.xproperty.atom == name) {
            time = static_cast<uint32_t>(event.xproperty.time);
        }
    }
    XSelectInput(connection, root, attributes.your_event_mask);
    return time;
}

// Samples the middle pixel of each cell in a grid laid over the area, giving an image of columns
// by rows pixels. It takes a single pixel and no average, so detail between the sample points is
// missed.
bool XTestScreenshotCells(XTestDisplay* display, uint64_t window, const XTestGeometry& area,
                          int32_t columns, int32_t rows, XTestImage* image) {
    Display* connection = Connection(display);
    if (connection == nullptr || area.width <= 0 || area.height <= 0 || columns <= 0 || rows <= 0) {
        return false;
    }
    XSync(connection, False);
    XImage* shot = XGetImage(connection, window, area.x, area.y, static_cast<unsigned>(area.width),
                             static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    if (shot == nullptr) {
        return false;
    }
    const unsigned long masks[3] = {shot->red_mask, shot->green_mask, shot->blue_mask};
    int shifts[3];
    unsigned long tops[3];
    for (int c = 0; c < 3; ++c) {
        shifts[c] = MaskShift(masks[c]);
        // The shift and top value are worked out once, not for each pixel as in Channel. A top of
        // 1 for an empty mask avoids a division by zero, and the channel comes out as 0.
        tops[c] = masks[c] == 0 ? 1 : masks[c] >> shifts[c];
    }
    image->width = columns;
    image->height = rows;
    image->rgb.assign(static_cast<size_t>(columns) * rows * 3, 0);
    for (int32_t row = 0; row < rows; ++row) {
        // The centre of the cell in whole numbers. For 4 cells over 100 pixels the same formula
        // gives 12, 37, 62 and 87, so it stays inside the area; 64-bit arithmetic keeps the
        // product from overflowing.
        int32_t y = static_cast<int32_t>((2 * int64_t{row} + 1) * area.height / (2 * rows));
        for (int32_t column = 0; column < columns; ++column) {
            int32_t x =
                static_cast<int32_t>((2 * int64_t{column} + 1) * area.width / (2 * columns));
            unsigned long pixel = XGetPixel(shot, x, y);
            uint8_t* out = &image->rgb[(static_cast<size_t>(row) * columns + column) * 3];
            for (int c = 0; c < 3; ++c) {
                out[c] = static_cast<uint8_t>(((pixel & masks[c]) >> shifts[c]) * 255 / tops[c]);
            }
        }
    }
    // Frees the pixel data together with the structure.
    XDestroyImage(shot);
    return true;
}

bool XTestWritePpm(const XTestImage& image, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // The header of a binary PPM: size, then 255 as the largest value, then the raw bytes in the
    // order the screenshots store them.
    std::fprintf(file, "P6\n%d %d\n255\n", image.width, image.height);
    bool written = std::fwrite(image.rgb.data(), 1, image.rgb.size(), file) == image.rgb.size();
    // fclose stands first so that the file is closed even after a short write. Its own result
    // counts too, since buffered data may fail to reach the disk only then.
    return std::fclose(file) == 0 && written;
}

// Takes window coordinates, but the fake motion works on the whole screen, hence the translation.
// Whatever window lies on top at that point gets the pointer, which need not be the given one.
bool XTestMovePointer(XTestDisplay* display, uint64_t window, int32_t x, int32_t y) {
    Display* connection = Connection(display);
    int rootX = 0;
    int rootY = 0;
    if (connection == nullptr || !ToRoot(connection, window, x, y, &rootX, &rootY)) {
        return false;
    }
    XTestFakeMotionEvent(connection, DefaultScreen(connection), rootX, rootY, CurrentTime);
    XSync(connection, False);
    return true;
}

// Covers the window with a blank one for the given time and blocks meanwhile. Removing the cover
// uncovers the window, so its program may be asked to draw again.
bool XTestObscure(XTestDisplay* display, uint64_t window, int32_t milliseconds) {
    Display* connection = Connection(display);
    if (connection == nullptr) {
        return false;
    }
    XTestGeometry geometry = XTestWindowGeometry(display, window);
    if (geometry.width <= 0 || geometry.height <= 0) {
        return false;
    }
    XSetWindowAttributes attributes{};
    // Keeps the window manager out: it neither frames the cover nor moves it, so the cover lies
    // exactly over the window.
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(connection, DefaultScreen(connection));
    Window cover = XCreateWindow(
        connection, DefaultRootWindow(connection), geometry.x, geometry.y,
        static_cast<unsigned>(geometry.width), static_cast<unsigned>(geometry.height), 0,
        CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(connection, cover);
    XSync(connection, False);
    Pause(milliseconds);
    XDestroyWindow(connection, cover);
    XSync(connection, False);
    return true;
}

// Presses or releases the left button as the real device would, so it goes to whatever is under
// the pointer. A press stays held in the server until the matching release is sent.
bool XTestButton(XTestDisplay* display, uint64_t window, int32_t x, int32_t y, bool down) {
    if (!XTestMovePointer(display, window, x, y)) {
        return false;
    }
    // Not checked for null, because XTestMovePointer has already failed without a connection.
    Display* connection = Connection(display);
    XTestFakeButtonEvent(connection, 1, down ? True : False, CurrentTime);
    XSync(connection, False);
    return true;
}

// Sends the event straight to the window: the pointer does not move, the server's button state
// does not change, and a covered window is reached as well. Programs can tell it from real input
// by its send_event flag.
bool XTestSendButton(XTestDisplay* display, uint64_t window, int32_t x, int32_t y, bool down) {
    Display* connection = Connection(display);
    if (connection == nullptr) {
        return false;
    }
    XEvent event{};
    event.xbutton.type = down ? ButtonPress : ButtonRelease;
    event.xbutton.display = connection;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(connection);
    event.xbutton.time = CurrentTime;
    event.xbutton.x = x;
    event.xbutton.y = y;
    // The state describes the buttons just before the event: none held for a press, the left one
    // held for a release.
    event.xbutton.state = down ? 0 : Button1Mask;
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    long mask = down ? ButtonPressMask : ButtonReleaseMask;
    bool sent = XSendEvent(connection, window, False, mask, &event) != 0;
    XSync(connection, False);
    return sent;
}

bool XTestWheel(XTestDisplay* display, uint64_t window, int32_t x, int32_t y, bool up) {
    if (!XTestMovePointer(display, window, x, y)) {
        return false;
    }
    Display* connection = Connection(display);
    // X reports a wheel step as a press and release of button 4 for up and 5 for down, so one call
    // is one step.
    unsigned button = up ? 4 : 5;
    XTestFakeButtonEvent(connection, button, True, CurrentTime);
    XTestFakeButtonEvent(connection, button, False, CurrentTime);
    XSync(connection, False);
    return true;
}

bool XTestClick(XTestDisplay* display, uint64_t window, int32_t x, int32_t y) {
    if (!XTestButton(display, window, x, y, true)) {
        return false;
    }
    Pause(30);
    // The release moves the pointer to the same point again, in window coordinates, so it follows
    // a window that moved during the pause.
    return XTestButton(display, window, x, y, false);
}

// Takes a keysym name such as "Return" or "a". It works the key that carries the symbol and adds
// no modifier: "A" acts on the same key as "a", so Shift has to be pressed separately.
bool XTestKey(XTestDisplay* display, const char* keySymbol, bool down) {
    Display* connection = Connection(display);
    if (connection == nullptr) {
        return false;
    }
    KeySym symbol = XStringToKeysym(keySymbol);
    // 0 is no valid key code and also stands for a symbol the keyboard lacks; an unknown name is
    // caught before the lookup.
    KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(connection, symbol);
    if (code == 0) {
        return false;
    }
    XTestFakeKeyEvent(connection, code, down ? True : False, CurrentTime);
    XSync(connection, False);
    return true;
}

bool XTestFocus(XTestDisplay* display, uint64_t window) {
    Display* connection = Connection(display);
    if (connection == nullptr) {
        return false;
    }
    // Window 0 moves the focus to the root, which takes it away from the windows of the programs.
    Window target = window != 0 ? window : DefaultRootWindow(connection);
    XSetInputFocus(connection, target, RevertToPointerRoot, CurrentTime);
    XSync(connection, False);
    // The call returns 600 ms after the focus request was handled, so each use adds that to a
    // test's running time.
    Pause(600);
    return true;
}

// Asks the program to close its window, as the close button of a frame does. The program decides,
// so XTestWaitForWindowGone has to confirm it.
bool XTestCloseWindow(XTestDisplay* display, uint64_t window) {
    Display* connection = Connection(display);
    if (connection == nullptr) {
        return false;
    }
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client has selected.
    bool sent = XSendEvent(connection, window, False, NoEventMask, &event) != 0;
    XSync(connection, False);
    return sent;
}

// Starts a program with its stdout and stderr on two pipes. When the structure comes back with its
// default values, no process was started; a program that can't be executed shows up later as exit
// code 127.
XTestChild XTestSpawn(const XTestDisplay& display, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment) {
    XTestChild child;
    int output[2];
    int errors[2];
    if (arguments.empty() || pipe(output) != 0) {
        return child;
    }
    if (pipe(errors) != 0) {
        close(output[0]);
        close(output[1]);
        return child;
    }
    pid_t pid = fork();
    if (pid == 0) {
        // After the copies onto 1 and 2 the original pipe ends are closed, so the program holds no
        // spare write end that would delay end of file.
        dup2(output[1], 1);
        dup2(errors[1], 2);
        close(output[0]);
        close(output[1]);
        close(errors[0]);
        close(errors[1]);
        // Toolkits may prefer Wayland when this is set, and the window would then open on the
        // host's desktop and not on the test display.
        unsetenv("WAYLAND_DISPLAY");
#ifdef TOVRIN_HOST_LEAKS
        // Under the leak checker, what the host's libraries never free is not the program's.
        setenv("LSAN_OPTIONS", "suppressions=" TOVRIN_HOST_LEAKS ":print_suppressions=0", 0);
#endif
        if (!display.name.empty()) {
            setenv("DISPLAY", display.name.c_str(), 1);
        }
        // Applied last, so the caller's entries win over the settings above. "A=b=c" sets A to
        // "b=c", since the first equals sign splits, and a bare "A" removes the variable.
        for (const std::string& entry : environment) {
            size_t equals = entry.find('=');
            if (equals == std::string::npos) {
                unsetenv(entry.c_str());
            } else {
                setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
            }
        }
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        // execve does not search PATH, so the first argument has to be a path to the program. The
        // list is passed with the closing null it needs.
        execve(argv[0], argv.data(), environ);
        _exit(127);
    }
    // The parent drops the write ends, so its reads meet end of file once the program has closed
    // its own.
    close(output[1]);
    close(errors[1]);
    if (pid < 0) {
        close(output[0]);
        close(errors[0]);
        return child;
    }
    // XTestReadErrors relies on this to return when the pipe is empty while the program still
    // runs.
    fcntl(output[0], F_SETFL, O_NONBLOCK);
    fcntl(errors[0], F_SETFL, O_NONBLOCK);
    child.pid = pid;
    child.outputFd = output[0];
    child.errorFd = errors[0];
    return child;
}

// Returns one line of the program's stdout without its newline. What was read beyond it stays in
// pending: after "a", a newline and "bc" have arrived, the line is "a" and "bc" waits for the next
// call.
bool XTestReadLine(XTestChild* child, int32_t timeoutMs, std::string* line) {
    int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        // Looked at before the clock and the pipe, so buffered lines are still handed out with a
        // timeout of 0 or after the program has closed its output.
        size_t newline = child->pending.find('\n');
        if (newline != std::string::npos) {
            *line = child->pending.substr(0, newline);
            child->pending.erase(0, newline + 1);
            return true;
        }
        int64_t left = deadline - NowMs();
        if (child->outputFd < 0 || left <= 0) {
            return false;
        }
        pollfd watch{child->outputFd, POLLIN, 0};
        int ready = poll(&watch, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        char buffer[4096];
        ssize_t got = read(child->outputFd, buffer, sizeof buffer);
        if (got > 0) {
            child->pending.append(buffer, static_cast<size_t>(got));
        } else if (got == 0) {
            // End of file: the descriptor is closed and marked, and the next round returns false.
            // A last line without a newline is not delivered but stays in pending.
            close(child->outputFd);
            child->outputFd = -1;
        }
    }
}

// Returns what has arrived on stderr since the last call, without waiting. To get everything a
// program wrote, call it after the program has exited and before XTestKill closes the pipe.
std::string XTestReadErrors(XTestChild* child) {
    std::string errors;
    if (child->errorFd >= 0) {
        ReadAvailable(child->errorFd, &errors);
    }
    return errors;
}

// True once the program has ended and its status is stored. The status is the raw value from
// waitpid, to be taken apart with WIFEXITED and WEXITSTATUS.
bool XTestWaitExit(XTestChild* child, int32_t timeoutMs) {
    if (child->pid <= 0) {
        // With no process left to wait for, the answer is whether a status was stored earlier, so
        // asking again after a success gives true again.
        return child->exitStatus != -1;
    }
    int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(child->pid, &status, WNOHANG);
        if (done == child->pid) {
            child->exitStatus = status;
            // The process has been reaped and its number may be given to another one, so XTestKill
            // must not find it here any more.
            child->pid = -1;
            return true;
        }
        if (done < 0 || NowMs() >= deadline) {
            return false;
        }
        Pause(20);
    }
}

// Ends the program if it still runs and closes both pipes. It also belongs after a normal exit,
// since XTestWaitExit leaves the pipes open, and calling it twice does no harm.
void XTestKill(XTestChild* child) {
    if (child->pid > 0) {
        kill(child->pid, SIGKILL);
        int status = 0;
        // Blocking is acceptable here because SIGKILL can't be ignored; the wait collects the
        // status and leaves no zombie.
        waitpid(child->pid, &status, 0);
        child->exitStatus = status;
        child->pid = -1;
    }
    if (child->outputFd >= 0) {
        close(child->outputFd);
        child->outputFd = -1;
    }
    if (child->errorFd >= 0) {
        close(child->errorFd);
        child->errorFd = -1;
    }
}
