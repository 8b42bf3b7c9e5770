// recording.cpp: link-time wrappers (ld --wrap) around the calls the shell makes; each records the
// call and passes it on unchanged.
#include "tests/shell/recording.h"

Recording recording;

// The wrapped names are the mangled C++ names of RegisterClass, OnPenDown, OnPenUp, DefWindowProc
// and TranslateAccelerator; the linker sends the shell's calls here and the originals stay
// reachable under the __real_ names.
extern "C" {
uint16_t __real__Z13RegisterClassPK11WindowClass(const WindowClass* windowClass);
void __real__Z9OnPenDownii(int32_t x, int32_t y);
void __real__Z7OnPenUpii(int32_t x, int32_t y);
intptr_t __real__Z13DefWindowProcP12WindowRecordjml(WindowHandle window, uint32_t message,
                                                    uintptr_t wParam, intptr_t lParam);
int32_t __real__Z20TranslateAcceleratorP12WindowRecordPK13ResourceEntryP7Message(
    WindowHandle window, AcceleratorHandle table, Message* message);

uint16_t __wrap__Z13RegisterClassPK11WindowClass(const WindowClass* windowClass) {
    if (windowClass != nullptr) {
        recording.classes.push_back(
            {*windowClass, windowClass->className != nullptr ? windowClass->className : ""});
    }
    return __real__Z13RegisterClassPK11WindowClass(windowClass);
}

void __wrap__Z9OnPenDownii(int32_t x, int32_t y) {
    recording.pens.push_back({true, x, y});
    __real__Z9OnPenDownii(x, y);
}

void __wrap__Z7OnPenUpii(int32_t x, int32_t y) {
    recording.pens.push_back({false, x, y});
    __real__Z7OnPenUpii(x, y);
}

intptr_t __wrap__Z13DefWindowProcP12WindowRecordjml(WindowHandle window, uint32_t message,
                                                    uintptr_t wParam, intptr_t lParam) {
    intptr_t result = __real__Z13DefWindowProcP12WindowRecordjml(window, message, wParam, lParam);
    recording.defaults.push_back({window, message, wParam, lParam, result});
    return result;
}

int32_t __wrap__Z20TranslateAcceleratorP12WindowRecordPK13ResourceEntryP7Message(
    WindowHandle window, AcceleratorHandle table, Message* message) {
    int32_t result = __real__Z20TranslateAcceleratorP12WindowRecordPK13ResourceEntryP7Message(
        window, table, message);
    if (result != 0) {
        recording.acceleratorHits++;
    }
    return result;
}
}
