// desktop_trace.cpp: the device's own account of when it took input and presented, kept only
// when TOVRIN_TRACE names a file, to tell a slow game from a slow display server.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/desktop/desktop_trace.h"

namespace {

enum TraceState { TRACE_UNKNOWN, TRACE_OFF, TRACE_ON };

TraceState traceState = TRACE_UNKNOWN;
FILE* traceFile = nullptr;

// The system's monotonic clock, the one a test's steady clock reads too, so that the two
// accounts can be laid side by side.
long long MonotonicUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

} // namespace

bool DesktopTracing() {
    if (traceState == TRACE_UNKNOWN) {
        traceState = TRACE_OFF;
        const char* path = std::getenv("TOVRIN_TRACE");
        if (path != nullptr && path[0] != '\0') {
            traceFile = std::fopen(path, "a");
            if (traceFile != nullptr) {
                // A line reaches the file as it is written: the reader looks while the game runs.
                std::setvbuf(traceFile, nullptr, _IOLBF, 0);
                traceState = TRACE_ON;
            }
        }
    }
    return traceState == TRACE_ON;
}

void DesktopTrace(const char* format, ...) {
    if (!DesktopTracing()) {
        return;
    }
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    std::fprintf(traceFile, "%lld %s\n", MonotonicUs(), line);
}
