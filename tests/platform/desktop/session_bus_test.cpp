// session_bus_test.cpp: the real game and the D-Bus session bus on a private X server: where the
// session has no bus the game launches none (simultaneous starts included), and where it has one
// the game is on it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/desktop/x_test_client.h"

namespace {

// Generous: a start on a loaded machine takes well under a second; these only bound a failure.
constexpr int32_t WAIT_MS = 20000;
constexpr int32_t STARTS = 3;

// The whole file, or what could be read of it: a process's files under /proc go away with it,
// in the middle of a read too.
std::string ReadWhole(const std::string& path) {
    std::string text;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return text;
    }
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    return text;
}

// The processes of a D-Bus session that were started for this display: what an autolaunch
// leaves behind (dbus-launch and the dbus-daemon it starts carry the DISPLAY they served).
std::vector<pid_t> BusProcessesOn(const std::string& display) {
    std::vector<pid_t> found;
    const std::string wanted = "DISPLAY=" + display;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::string command = ReadWhole(entry.path() / "comm");
        if (command.rfind("dbus-launch", 0) != 0 && command.rfind("dbus-daemon", 0) != 0) {
            continue;
        }
        std::string environment = ReadWhole(entry.path() / "environ");
        for (size_t at = 0; at < environment.size();) {
            size_t end = environment.find('\0', at);
            if (end == std::string::npos) {
                end = environment.size();
            }
            if (environment.compare(at, end - at, wanted) == 0) {
                found.push_back(static_cast<pid_t>(std::atoi(name.c_str())));
                break;
            }
            at = end + 1;
        }
    }
    return found;
}

// The output of a command run by the shell, or empty when it failed.
std::string Run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, read);
    }
    return pclose(pipe) == 0 ? output : std::string();
}

// The process ids of every connection on the bus at `address`, as the bus itself knows them.
std::vector<pid_t> PeersOf(const std::string& address) {
    const std::string ask = "DBUS_SESSION_BUS_ADDRESS='" + address +
                            "' dbus-send --session --dest=org.freedesktop.DBus --print-reply "
                            "/org/freedesktop/DBus org.freedesktop.DBus.";
    std::vector<pid_t> peers;
    std::string names = Run(ask + "ListNames");
    for (size_t at = names.find("\":"); at != std::string::npos; at = names.find("\":", at + 1)) {
        std::string name = names.substr(at + 1, names.find('"', at + 1) - at - 1);
        std::string reply = Run(ask + "GetConnectionUnixProcessID string:" + name + " 2>/dev/null");
        size_t number = reply.find("uint32 ");
        if (number != std::string::npos) {
            peers.push_back(static_cast<pid_t>(std::atoi(reply.c_str() + number + 7)));
        }
    }
    return peers;
}

bool ExitedWithZero(const XTestChild& child) {
    return WIFEXITED(child.exitStatus) && WEXITSTATUS(child.exitStatus) == 0;
}

class SessionBusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        children.reserve(STARTS + 1); // Start hands out references into it
        ASSERT_TRUE(XTestStart(&x, 1280, 1024)) << x.error;
        ASSERT_TRUE(XTestStartWindowManager(&x)) << x.error;
        // A runtime directory of our own: no copy outside the test is found, and no bus is in it
        // until a test puts one there.
        char pattern[] = "/tmp/tovrin-bus-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtimeDirectory = pattern;
        chmod(runtimeDirectory.c_str(), 0700);
    }

    void TearDown() override {
        for (XTestChild& child : children) {
            if (child.exitStatus < 0) {
                XTestKill(&child);
            }
        }
        if (bus.exitStatus < 0) {
            XTestKill(&bus);
        }
        // A bus launched by a failing run must not outlive the test.
        for (pid_t pid : BusProcessesOn(x.name)) {
            kill(pid, SIGKILL);
        }
        XTestStop(&x);
        std::filesystem::remove_all(runtimeDirectory);
    }

    XTestChild& StartGame(const std::vector<std::string>& bus) {
        std::vector<std::string> environment = bus;
        environment.push_back("XDG_RUNTIME_DIR=" + runtimeDirectory);
        environment.push_back("SDL_AUDIODRIVER=dummy");
        // SDL unloads D-Bus at its end, and what D-Bus kept cannot be told from a leak of ours.
        environment.push_back("ASAN_OPTIONS=detect_leaks=0");
        children.push_back(XTestSpawn(x, {TOVRIN_PROGRAM}, environment));
        return children.back();
    }

    // A session bus of the test's own listening at `path`; its address, or empty.
    std::string StartBus(const std::string& path) {
        const std::string address = "unix:path=" + path;
        bus = XTestSpawn(x,
                         {"/usr/bin/dbus-daemon", "--session", "--nofork", "--address=" + address,
                          "--print-address"},
                         {});
        std::string line;
        return XTestReadLine(&bus, WAIT_MS, &line) && !line.empty() ? address : std::string();
    }

    XTestDisplay x;
    XTestChild bus;
    std::string runtimeDirectory;
    std::vector<XTestChild> children;
};

// Without a bus in the session, D-Bus would launch one on the X display for the first start
// (dbus-launch --autolaunch, when dbus-x11 is installed): every start would wait for it and its
// processes would stay behind. The starts run side by side; one keeps the window and the others
// hand over to it and end with 0, whatever order they come in.
TEST_F(SessionBusTest, WithoutASessionBusNoStartLaunchesOneAndOneCopyRuns) {
    ASSERT_EQ(system("command -v dbus-launch >/dev/null"), 0)
        << "dbus-launch (Debian's dbus-x11) shows the fault this test looks for";
    for (int32_t i = 0; i < STARTS; ++i) {
        StartGame({"DBUS_SESSION_BUS_ADDRESS"});
    }
    uint64_t window = XTestWaitForWindow(&x, "Tovrin", WAIT_MS);
    ASSERT_NE(window, 0u);
    // Every start but one hands over and ends; their ends are waited for together.
    int32_t ended = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
    while (ended < STARTS - 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ended = 0;
        for (XTestChild& child : children) {
            ended += XTestWaitExit(&child, 0) ? 1 : 0;
        }
    }
    XTestChild* running = nullptr;
    for (XTestChild& child : children) {
        if (child.exitStatus >= 0) {
            EXPECT_TRUE(ExitedWithZero(child)) << XTestReadErrors(&child);
        } else {
            running = &child;
        }
    }
    EXPECT_EQ(ended, STARTS - 1);
    ASSERT_NE(running, nullptr);
    EXPECT_TRUE(BusProcessesOn(x.name).empty()) << "a bus was launched while the game runs";
    ASSERT_TRUE(XTestCloseWindow(&x, window));
    ASSERT_TRUE(XTestWaitExit(running, WAIT_MS));
    EXPECT_TRUE(ExitedWithZero(*running));
    EXPECT_TRUE(BusProcessesOn(x.name).empty()) << "a launched bus stayed behind";
    EXPECT_EQ(XTestReadErrors(running), "");
}

// A session's bus is found where the session names it, and where D-Bus looks when it names none.
TEST_F(SessionBusTest, TheGameIsOnTheSessionsOwnBus) {
    struct Case {
        const char* where;
        bool named; // DBUS_SESSION_BUS_ADDRESS names the bus; otherwise only its socket is there
    };
    const Case cases[] = {{"named in the environment", true}, {"in the runtime directory", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const std::string path =
            c.named ? runtimeDirectory + "/private-bus" : runtimeDirectory + "/bus";
        const std::string address = StartBus(path);
        ASSERT_FALSE(address.empty());
        XTestChild& game = StartGame({c.named ? "DBUS_SESSION_BUS_ADDRESS=" + address
                                              : std::string("DBUS_SESSION_BUS_ADDRESS")});
        uint64_t window = XTestWaitForWindow(&x, "Tovrin", WAIT_MS);
        ASSERT_NE(window, 0u);
        std::vector<pid_t> peers = PeersOf(address);
        EXPECT_NE(std::find(peers.begin(), peers.end(), game.pid), peers.end());
        ASSERT_TRUE(XTestCloseWindow(&x, window));
        ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
        EXPECT_TRUE(ExitedWithZero(game));
        XTestKill(&bus);
        std::filesystem::remove(path);
    }
}

} // namespace
