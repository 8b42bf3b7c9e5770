// bench_headless_present.cpp: what one present costs on the headless device next to a plain
// frame copy, and what an idle game's repaints cost the host.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"

namespace {

constexpr size_t FRAME = 153600;
constexpr int ROUNDS = 4000;

using Clock = std::chrono::steady_clock;

double NanosecondsPer(Clock::time_point start, int rounds) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / rounds;
}

// Keeps the optimiser from dropping copies nobody reads.
volatile uint8_t sink;

double PlainCopy(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::vector<uint8_t> target(FRAME);
    Clock::time_point start = Clock::now();
    for (int i = 0; i < ROUNDS; ++i) {
        std::memcpy(target.data(), (i & 1) != 0 ? a.data() : b.data(), FRAME);
        sink = target[static_cast<size_t>(i) % FRAME];
    }
    return NanosecondsPer(start, ROUNDS);
}

// Presents as the game's surface does: begin, one whole copy, end.
double Presents(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    Clock::time_point start = Clock::now();
    for (int i = 0; i < ROUNDS; ++i) {
        void* memory = GXBeginDraw();
        std::memcpy(memory, (i & 1) != 0 ? a.data() : b.data(), FRAME);
        GXEndDraw();
    }
    return NanosecondsPer(start, ROUNDS);
}

const std::vector<uint8_t>* idleFrame = nullptr;

intptr_t PresentOnPaint(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == WM_PAINT) {
        void* memory = GXBeginDraw();
        std::memcpy(memory, idleFrame->data(), FRAME);
        GXEndDraw();
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

struct IdleScript {
    int left;
};

// Keeps the loop going: each idle step posts one message, which one paint follows.
void KeepIdling(void* context) {
    IdleScript* script = static_cast<IdleScript*>(context);
    if (script->left-- > 0) {
        PostMessage(HeadlessMainWindow(), WM_NULL, 0, 0);
    }
}

WindowHandle OpenWindow(WindowProcedure procedure) {
    static const ModuleRecord EMPTY{nullptr, 0};
    WindowClass windowClass{};
    windowClass.procedure = procedure;
    windowClass.className = "BENCH";
    windowClass.instance = &EMPTY;
    RegisterClass(&windowClass);
    WindowHandle window =
        CreateWindowEx(0, "BENCH", "Bench", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, nullptr, nullptr, &EMPTY, nullptr);
    GXOpenDisplay(window, GX_FULLSCREEN);
    return window;
}

} // namespace

int main() {
    std::vector<uint8_t> a(FRAME, 0x11);
    std::vector<uint8_t> b(FRAME, 0x11);
    b[FRAME - 1] = 0x22; // differs only at the very end: the worst case for the comparison

    double copy = PlainCopy(a, b);

    HeadlessReset();
    OpenWindow(DefWindowProc);
    double changed = Presents(a, b);
    uint32_t changedUploads = HeadlessUploadCount();

    HeadlessReset();
    OpenWindow(DefWindowProc);
    double unchanged = Presents(a, a);
    uint32_t unchangedUploads = HeadlessUploadCount();

    HeadlessReset();
    idleFrame = &a;
    OpenWindow(PresentOnPaint);
    IdleScript script{ROUNDS};
    HeadlessSetIdleHandler(KeepIdling, &script);
    Clock::time_point start = Clock::now();
    Message message{};
    while (GetMessage(&message, nullptr, 0, 0) != 0) {
        DispatchMessage(&message);
    }
    double hostSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    uint32_t paints = HeadlessPresentCount();

    std::printf("plain copy of %zu bytes:        %8.0f ns\n", FRAME, copy);
    std::printf("present, frame changed:          %8.0f ns  (%.2f x copy, %u uploads of %d)\n",
                changed, changed / copy, changedUploads, ROUNDS);
    std::printf("present, frame unchanged:        %8.0f ns  (%.2f x copy, %u uploads of %d)\n",
                unchanged, unchanged / copy, unchangedUploads, ROUNDS);
    // Without messages the loop paints nothing at all; each message costs one repaint.
    std::printf("idle loop: %u paints, one after each message, host %.1f us per message and "
                "paint\n",
                paints, hostSeconds * 1e6 / paints);
    return 0;
}
