// replay.cpp: plays a journal on the headless device at full speed, checking the frame after
// every message; writes the last frame as a PNG picture or prints each check's frame hash.
// Exit codes: 0 every check held, 1 one failed (its line on stderr), 2 a refused journal or a
// wrong command line.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/headless.h"
#include "platform/journal.h"
#include "shell/shell.h"
#include "tools/journalgen/journal_games.h"

namespace {

constexpr const char* USAGE = "usage: replay [--png FILE] [--hashes] [--paced] JOURNAL\n";

bool ReadFile(const char* path, std::vector<uint8_t>* bytes) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    uint8_t chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

bool WritePng(const char* path, const uint8_t* frame) {
    std::vector<uint8_t> rgb(static_cast<size_t>(DEVICE_WIDTH) * DEVICE_HEIGHT * 3);
    for (size_t i = 0; i < static_cast<size_t>(DEVICE_WIDTH) * DEVICE_HEIGHT; ++i) {
        const uint32_t value = frame[i * 2] | frame[i * 2 + 1] << 8;
        const uint32_t red = (value >> 11) & 0x1F;
        const uint32_t green = (value >> 5) & 0x3F;
        const uint32_t blue = value & 0x1F;
        // Each channel's bits repeated into its low bits, so full white stays white.
        rgb[i * 3] = static_cast<uint8_t>(red << 3 | red >> 2);
        rgb[i * 3 + 1] = static_cast<uint8_t>(green << 2 | green >> 4);
        rgb[i * 3 + 2] = static_cast<uint8_t>(blue << 3 | blue >> 2);
    }
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, DEVICE_WIDTH, DEVICE_HEIGHT, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < DEVICE_HEIGHT; ++y) {
        png_write_row(png, &rgb[static_cast<size_t>(y) * DEVICE_WIDTH * 3]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// One line a check: the frame's hash and what left it.
void PrintCheck(void* context, const JournalRecord* after, uint32_t index, uint32_t frame) {
    (void)context;
    std::printf("%08X after %s\n", frame,
                after == nullptr ? "the start" : JournalDescribe(*after, index).c_str());
}

} // namespace

int main(int argc, char** argv) {
    const char* png = nullptr;
    const char* path = nullptr;
    bool hashes = false;
    bool paced = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
            png = argv[++i];
        } else if (std::strcmp(argv[i], "--hashes") == 0) {
            hashes = true;
        } else if (std::strcmp(argv[i], "--paced") == 0) {
            paced = true;
        } else if (argv[i][0] != '-' && path == nullptr) {
            path = argv[i];
        } else {
            std::fputs(USAGE, stderr);
            return 2;
        }
    }
    if (path == nullptr) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, &bytes)) {
        std::fprintf(stderr, "replay: cannot read %s\n", path);
        return 2;
    }
    ResetProgram(0);
    JournalReplayOptions options{!paced, false, hashes ? PrintCheck : nullptr, nullptr};
    std::string line;
    if (!JournalStartReplay(bytes.data(), bytes.size(), options, &line)) {
        std::fprintf(stderr, "%s: %s\n", path, line.c_str());
        return 2;
    }
    WinMain(&PROGRAM_MODULE, nullptr, "", SW_SHOW);
    JournalEndReplay();
    ReleaseProgram();
    if (png != nullptr && !WritePng(png, HeadlessDisplayMemory())) {
        std::fprintf(stderr, "replay: cannot write %s\n", png);
        return 2;
    }
    if (JournalReplayResult() != JOURNAL_PASSED) {
        std::fprintf(stderr, "%s: %s\n", path, JournalReplayLine().c_str());
        return 1;
    }
    return 0;
}
