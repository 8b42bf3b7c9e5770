// desktop_clock.cpp: the desktop's steady clock and the pauses between animation steps, during
// which the single-copy link and the screen readers are served and a close signal is heard.
#include <chrono>

#include "platform/desktop/desktop_access.h"
#include "platform/desktop/desktop_trace.h"
#include "platform/desktop/desktop_wait.h"
#include "platform/device.h"
#include "platform/link/link.h"
#include "platform/pacing/pacing.h"

namespace {

// The most descriptors of the screen reader bridge watched in a pause.
constexpr int32_t ACCESS_HANDLES = 16;

int64_t pauseEndUs = 0; // when the last pause ended, on the steady clock

int64_t NowUs() {
    using std::chrono::microseconds;
    return std::chrono::duration_cast<microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The system's monotonic clock (CLOCK_MONOTONIC under libstdc++) counts from the machine's start,
// as the handheld's tick count did: the start seeds the game's generator with it, so each start
// deals levels of its own.
uint32_t DeviceTicks() {
    auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count());
}

// A second start is answered in the middle of a handler's animation, and its resume waits in
// the queue for the handler's end. Once a signal asked the program to end, its close is queued
// and every pause is cut short: the handler finishes at once and the close follows, and only
// the rest of an animation nobody will see is lost.
//
// A program that gave up the display (stepped aside for another program, or hid itself) still
// plays the animation of any input that reached it meanwhile, such as a tap that landed while
// the window was being minimised, drawn nowhere: a panel's slide is 1.4 s of pauses that would
// only hold back the resume and the input behind them. Its pauses are skipped, and the
// animation ends as it would have, at once.
void DeviceSleep(uint32_t milliseconds) {
    int64_t now = NowUs();
    DesktopTrace("pause %u", milliseconds);
    // The screen readers hear of a panel as it starts to slide in, not when it is in place, and
    // their questions about it are answered as they come: a reader asks many for one dialog.
    DesktopAccessFollow();
    if (CoreDisplayOpen()) {
        pauseEndUs = PauseEnd(pauseEndUs, now, int64_t{milliseconds} * 1000);
        while (!CloseSignalled() && now < pauseEndUs) {
            pollfd access[ACCESS_HANDLES];
            int32_t wantedMs = -1;
            int32_t accessCount = DesktopAccessPrepare(access, ACCESS_HANDLES, &wantedMs);
            int64_t waitUs = pauseEndUs - now;
            if (wantedMs >= 0 && int64_t{wantedMs} * 1000 < waitUs) {
                waitUs = int64_t{wantedMs} * 1000;
            }
            uint32_t woke = WaitForHandlesUs(-1, LinkWaitHandle(), access, accessCount, waitUs);
            // A reader's click is queued as a key pressed during the animation is.
            DesktopAccessDispatch(access, accessCount);
            if ((woke & WOKE_LINK) != 0) {
                LinkService();
            }
            now = NowUs();
        }
    }
    if (TakeCloseSignal()) {
        CoreInput(INPUT_CLOSE, 0, 0);
    }
}
