// replay.cpp: plays a journal on the headless device at full speed, checking the frame after
// every message; writes the last frame as a PNG picture or prints each check's frame hash.
// Exit codes: 0 every check held, 1 one failed (its line on stderr), 2 a refused journal or a
// wrong command line.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/headless.h"
#include "platform/journal.h"
#include "shell/shell.h"
#include "tools/frame_png/frame_png.h"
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
    if (png != nullptr && !WriteFramePicture(png, HeadlessDisplayMemory(), 1)) {
        std::fprintf(stderr, "replay: cannot write %s\n", png);
        return 2;
    }
    if (JournalReplayResult() != JOURNAL_PASSED) {
        std::fprintf(stderr, "%s: %s\n", path, JournalReplayLine().c_str());
        return 1;
    }
    return 0;
}
