// window_session_test.cpp: the Windows program at its start and end as the system has them: when
// the session ends (the user logs off, the system shuts down), asked, it lets the session end;
// told, it ends at once with code 0, its window gone, whether it waits for input or shows a
// message box; a start that fails shows why in a box, not only where nobody reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/windows/wine_fixture.h"

namespace {

using namespace wine_fixture;

constexpr const char* QUERY_END_SESSION = "17"; // WM_QUERYENDSESSION
constexpr const char* END_SESSION = "22";       // WM_ENDSESSION
constexpr const char* LOGOFF = "2147483648";    // ENDSESSION_LOGOFF

class WindowsSessionTest : public WineWindowTest {
  protected:
    // Sends the message as the system does, and reads the window's answer.
    std::string Send(const char* className, const char* title, const char* message,
                     const char* wParam) {
        XTestChild& peer =
            Start({TOVRIN_WINDOWS_PEER, className, title, message, wParam, LOGOFF, "send"});
        std::string line;
        EXPECT_TRUE(ReadLine(&peer, &line)) << "no answer to " << message;
        EXPECT_TRUE(XTestWaitExit(&peer, WAIT_MS));
        return line;
    }

    // The session's end, asked and then told; the program must be gone soon after.
    void EndTheSession(XTestChild* program, const char* className, const char* title) {
        EXPECT_EQ(Send(className, title, QUERY_END_SESSION, "0"), "answer 1");
        EXPECT_LT(program->exitStatus, 0) << "the question alone ended it";
        EXPECT_EQ(Send(className, title, END_SESSION, "1"), "answer 0");
        ASSERT_TRUE(XTestWaitExit(program, 5000)) << "still running after the session's end";
        EXPECT_TRUE(ExitedWith(*program, 0));
        EXPECT_TRUE(XTestWaitForWindowGone(display, title, WAIT_MS));
    }
};

TEST_F(WindowsSessionTest, TheSessionsEndEndsAnIdleGameAtOnce) {
    XTestChild& game = StartGame();
    int32_t factor = 0;
    uint64_t window = WaitForGameWindow(&game, &factor);
    ASSERT_NE(window, 0u);
    EndTheSession(&game, "TOVRIN", TITLE);
}

// The box is answered as the player would, and the program ends without waiting for one.
TEST_F(WindowsSessionTest, TheSessionsEndAnswersAMessageBoxAndEnds) {
    XTestChild& probe = Start({TOVRIN_WINDOWS_PROBE}, {"PROBE_MESSAGE_BOX=1"});
    std::string line;
    ASSERT_TRUE(ReadLine(&probe, &line)) << XTestReadErrors(&probe);
    ASSERT_EQ(line, "ready");
    ASSERT_NE(XTestWaitForWindow(display, "Tovrin Probe", WAIT_MS), 0u);
    ASSERT_NE(XTestWaitForWindow(display, "Error", WAIT_MS), 0u) << "no box";
    EndTheSession(&probe, "TOVRINPROBE", "Tovrin Probe");
    std::vector<std::string> lines;
    while (ReadLine(&probe, &line)) {
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"box 1", "close"}));
    EXPECT_TRUE(XTestWaitForWindowGone(display, "Error", WAIT_MS));
}

// The device's own registration of the window class fails: a box says so, and the line goes
// where the errors go; answered, the program ends as one with no display does elsewhere.
TEST_F(WindowsSessionTest, AFailedStartShowsItsMessageInABoxAndItsLine) {
    XTestChild& probe = Start({TOVRIN_WINDOWS_PROBE}, {"PROBE_TAKE_CLASS=1"});
    uint64_t box = XTestWaitForWindow(display, "Tovrin", WAIT_MS);
    ASSERT_NE(box, 0u) << "no box: " << XTestReadErrors(&probe);
    ASSERT_TRUE(XTestFocus(display, box));
    ASSERT_TRUE(XTestKey(display, "Return", true));
    ASSERT_TRUE(XTestKey(display, "Return", false));
    ASSERT_TRUE(XTestWaitExit(&probe, WAIT_MS));
    EXPECT_TRUE(ExitedWith(probe, 0));
    std::string errors = XTestReadErrors(&probe);
    EXPECT_NE(errors.find("tovrin: the system cannot register the game's window class (error "),
              std::string::npos)
        << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

} // namespace
