// desktop_main.cpp: the game's main() on the desktop: answer --help and --version, or run the
// program (in whole-number scales with --integer-scale, recording or replaying a journal when
// asked), then close its window.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/command_line/command_line.h"
#include "platform/desktop/desktop.h"
#include "platform/device.h"
#include "platform/journal.h"

namespace {

// Exit codes of the journal's options; the game's own is always 0.
constexpr int EXIT_REPLAY_FAILED = 1;
constexpr int EXIT_START_FAILED = 2;

// The file a recording goes to: one plain write per record, straight to the system, so that a
// crash of the program keeps every record written before it.
struct RecordFile {
    int fd = -1;
    int error = 0; // the first write's failure, 0 while every byte went out
};

void WriteRecord(void* context, const uint8_t* bytes, size_t size) {
    auto* file = static_cast<RecordFile*>(context);
    while (size > 0 && file->error == 0) {
        ssize_t written = write(file->fd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            file->error = written < 0 ? errno : EIO;
            break;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
}

// A start-up failure: its line on stderr, and the desktop's message box where there is a
// display, for a game started from a menu, whose errors go nowhere to be seen.
void StartFailed(const std::string& what) {
    std::fprintf(stderr, "tovrin: %s\n", what.c_str());
    const char* missing = "";
    if (DesktopStartVideo(&missing)) {
        std::string text = what + ".";
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        DeviceMessageBox(text.c_str(), "Tovrin");
    }
}

bool ReadWhole(const char* path, std::vector<uint8_t>* bytes, int* error) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    uint8_t chunk[65536];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            *error = errno;
            close(fd);
            return false;
        }
        if (got == 0) {
            break;
        }
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
    close(fd);
    return true;
}

// The replay is over and the game goes on with the player: say so, or which frame differed.
void ReplayEnded(void*, JournalResult result) {
    if (result == JOURNAL_FAILED) {
        std::fprintf(stderr, "%s\n", JournalReplayLine().c_str());
        return;
    }
    std::fputs(ReplayEndText(result == JOURNAL_PASSED, JournalReplayedMessages()).c_str(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    switch (ReadCommandLine(argc, argv)) {
    case COMMAND_HELP:
        std::fputs(HelpText(true).c_str(), stdout);
        return 0;
    case COMMAND_VERSION:
        std::fputs(VersionText(TOVRIN_VERSION).c_str(), stdout);
        return 0;
    case COMMAND_RUN:
        break;
    }
    JournalOptions journal;
    std::string error;
    if (!ReadJournalOptions(argc, argv, &journal, &error)) {
        StartFailed(error);
        return EXIT_START_FAILED;
    }
    DesktopSetScaleMode(AsksForIntegerScale(argc, argv) ? SCALE_INTEGER : SCALE_FILL);
    if (journal.seedGiven) {
        CoreGiveStartSeed(journal.seed);
    }
    RecordFile record;
    if (!journal.record.empty()) {
        record.fd = open(journal.record.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (record.fd < 0) {
            StartFailed("cannot write the journal \"" + journal.record +
                        "\": " + std::strerror(errno));
            return EXIT_START_FAILED;
        }
        JournalStartRecording(JournalSink{WriteRecord, &record});
    }
    if (!journal.replay.empty()) {
        std::vector<uint8_t> bytes;
        int readError = 0;
        if (!ReadWhole(journal.replay.c_str(), &bytes, &readError)) {
            StartFailed("cannot read the journal \"" + journal.replay +
                        "\": " + std::strerror(readError));
            return EXIT_START_FAILED;
        }
        JournalReplayOptions options;
        options.fast = journal.fast;
        // The reader of a bug report sees where the game ended up, and may go on from there.
        options.thenPlay = true;
        options.ended = ReplayEnded;
        std::string line;
        if (!JournalStartReplay(bytes.data(), bytes.size(), options, &line)) {
            StartFailed("cannot replay \"" + journal.replay + "\": " + line);
            return EXIT_START_FAILED;
        }
    }
    DesktopKeyLink();
    int32_t result = CoreRunProgram("");
    JournalStopRecording();
    JournalEndReplay();
    DesktopCloseWindow();
    if (record.fd >= 0) {
        if (record.error != 0) {
            std::fprintf(stderr, "tovrin: the journal \"%s\" was not written whole: %s\n",
                         journal.record.c_str(), std::strerror(record.error));
        }
        close(record.fd);
    }
    return JournalReplayResult() == JOURNAL_FAILED ? EXIT_REPLAY_FAILED : result;
}
