// desktop_clock.cpp: the desktop's steady clock and the pauses between animation steps.
#include <cerrno>
#include <chrono>
#include <ctime>

#include "platform/desktop/desktop_pacing.h"
#include "platform/device.h"

namespace {

int64_t pauseEndUs = 0; // when the last pause ended, on the steady clock

} // namespace

uint32_t DeviceTicks() {
    auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count());
}

void DeviceSleep(uint32_t milliseconds) {
    using std::chrono::microseconds;
    using std::chrono::steady_clock;
    int64_t now =
        std::chrono::duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    pauseEndUs = PauseEnd(pauseEndUs, now, int64_t{milliseconds} * 1000);
    int64_t left = pauseEndUs - now;
    timespec remaining{static_cast<time_t>(left / 1000000),
                       static_cast<long>(left % 1000000) * 1000L};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}
