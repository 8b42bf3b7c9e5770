// desktop_trace.h: the desktop device's optional account of its input and presents.
#pragma once

// TOVRIN_TRACE=FILE: one line for each pen event handed to the game, each present, each sleep
// for input and wake from it, each animation pause and each host call that may wait on the
// window manager, led by the monotonic clock in microseconds (whose milliseconds are the X
// server's event times too), so that a slow answer shows whether the game or the display held
// it. Without the variable nothing is written and a call costs a look at a flag.
bool DesktopTracing();
void DesktopTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
