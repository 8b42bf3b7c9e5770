// remote_test.cpp: a second start in another process finds the running copy's window and its
// resume request reaches that copy's queue; no other message crosses.
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/headless.h"
#include "platform/link/link_names.h"
#include "platform/link/link_record.h"
#include "platform/platform.h"
#include "tests/platform/platform_fixture.h"

namespace {

constexpr int RECEIVED = 7; // the running copy's exit status once the resume came
constexpr auto PATIENCE = std::chrono::seconds(10);

// The running copy ends its loop as soon as the request of a second start arrives, and says
// whether it came as the resume, with both parameters 0.
intptr_t RunningCopyProcedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                              intptr_t lParam) {
    if (message == WM_USER && window == HeadlessMainWindow()) {
        PostQuitMessage(wParam == 0 && lParam == 0 ? RECEIVED : 1);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// Keeps the running copy's loop alive for a while, in real time, so that the other process
// has the chance to reach it.
void WaitInRealTime(void* context) {
    auto* deadline = static_cast<std::chrono::steady_clock::time_point*>(context);
    if (std::chrono::steady_clock::now() < *deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        PostMessage(HeadlessMainWindow(), WM_NULL, 0, 0);
    }
}

[[noreturn]] void RunTheRunningCopy(const std::string& directory, int ready) {
    HeadlessConfig config;
    config.runtimeDirectory = directory;
    HeadlessReset(config);
    WindowClass windowClass{};
    windowClass.procedure = RunningCopyProcedure;
    windowClass.className = "TOVRIN";
    windowClass.instance = &fixture::MODULE;
    RegisterClass(&windowClass);
    WindowHandle window =
        CreateWindowEx(0, "TOVRIN", "Tovrin", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, &fixture::MODULE, nullptr);
    // Hidden, as a suspended game is.
    SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE);
    char byte = 'R';
    (void)write(ready, &byte, 1);
    close(ready);
    auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    HeadlessSetIdleHandler(WaitInRealTime, &deadline);
    Message message{};
    while (GetMessage(&message, nullptr, 0, 0) != 0) {
        DispatchMessage(&message);
    }
    _exit(static_cast<int>(message.wParam));
}

TEST(RemoteCopy, SecondStartFindsTheHiddenRunningCopyAndPostsIntoItsQueue) {
    char pattern[] = "/tmp/tovrin-remote-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string directory = pattern;

    // A start that finds nothing holds the claim until its window exists, so the second start
    // looks only once the running copy has its window, as a player's second start does.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        RunTheRunningCopy(directory, ready[1]);
    }
    close(ready[1]);
    pollfd watch{ready[0], POLLIN, 0};
    char byte = 0;
    bool started = poll(&watch, 1, 10000) == 1 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    EXPECT_TRUE(started) << "the running copy did not open its window";

    HeadlessConfig config;
    config.runtimeDirectory = directory;
    HeadlessReset(config);
    WindowHandle found = FindWindow("TOVRIN", "Tovrin");
    EXPECT_NE(found, nullptr);
    if (found != nullptr) {
        EXPECT_EQ(HeadlessMainWindow(), nullptr) << "this copy made no window of its own";
        EXPECT_EQ(FindWindow("TOVRIN", "Tovrin"), found) << "the same stand-in each time";
        EXPECT_EQ(FindWindow("TOVRIN", "Other"), nullptr);
        EXPECT_EQ(FindWindow("OTHER", "Tovrin"), nullptr);
        // The stand-in is not a window of this program: only the resume means anything.
        Rect rect{};
        EXPECT_EQ(GetWindowRect(found, &rect), 0);
        EXPECT_EQ(PostMessage(found, WM_USER, 0x1234, 0), 0);
        EXPECT_EQ(PostMessage(found, WM_CLOSE, 0, 0), 0);
        EXPECT_EQ(PostMessage(found, WM_USER, 0, 0), 1);
    }

    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), RECEIVED);
    HeadlessReset();
    std::filesystem::remove_all(directory);
}

// A handler that sleeps through a long animation still answers a second start at every sleep;
// the resume waits in the queue and is taken after the handler.
TEST(RemoteCopy, ASleepInsideAHandlerAnswersASecondStart) {
    char pattern[] = "/tmp/tovrin-remote-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string directory = pattern;
    HeadlessConfig config;
    config.runtimeDirectory = directory;
    HeadlessReset(config);
    WindowClass windowClass{};
    windowClass.procedure = DefWindowProc;
    windowClass.className = "TOVRIN";
    windowClass.instance = &fixture::MODULE;
    ASSERT_NE(RegisterClass(&windowClass), 0);
    ASSERT_NE(CreateWindowEx(0, "TOVRIN", "Tovrin", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, &fixture::MODULE,
                             nullptr),
              nullptr);

    // The second start's side, by hand: its request is in the socket before the sleep.
    std::string path = directory + "/" + LinkFileStem("TOVRIN", "Tovrin", "") + ".sock";
    int peer = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(connect(peer, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    uint8_t record[LINK_RECORD_BYTES];
    ASSERT_TRUE(MakeLinkRecord(LINK_REQUEST_RESUME, "TOVRIN", "Tovrin", "", record));
    ASSERT_EQ(send(peer, record, sizeof record, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof record));

    Sleep(20); // a step of an animation, in the middle of a handler
    uint8_t reply[LINK_REPLY_BYTES];
    ssize_t got = recv(peer, reply, sizeof reply, MSG_DONTWAIT);
    close(peer);
    EXPECT_TRUE(got > 0 && ParseLinkReply(reply, static_cast<size_t>(got)))
        << "no answer during the sleep";
    Message message{};
    ASSERT_TRUE(GetMessage(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, WM_USER) << "the resume is the next message";
    HeadlessReset();
    std::filesystem::remove_all(directory);
}

} // namespace
