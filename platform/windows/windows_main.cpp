// windows_main.cpp: the game's entry on Windows: answer --help and --version as the desktop does,
// or read the start options (a journal to record or replay, a seed), run the program, then close
// its window.
//
// The system's start-up code calls main() in a windowed program as well; the name WinMain is the
// game's own entry, which the core calls. The arguments are read from the system's wide command
// line, so that a path in any language is opened exactly as given; main()'s own are in the
// system's code page, which cannot hold every name.
#include <windows.h>

#include <shellapi.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/command_line/command_line.h"
#include "platform/device.h"
#include "platform/journal.h"
#include "platform/windows/windows_device.h"
#include "platform/windows/windows_text.h"

namespace {

// Exit codes of the journal's options; the game's own is always 0.
constexpr int EXIT_REPLAY_FAILED = 1;
constexpr int EXIT_START_FAILED = 2;

// Windows' own commands answer "/?" with their usage: so does the game, as it answers --help.
CommandLineAction ReadWindowsCommandLine(int argc, const char* const* argv) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "/?") == 0) {
            return COMMAND_HELP;
        }
    }
    return ReadCommandLine(argc, argv);
}

// The file a recording goes to: one WriteFile per record, straight to the system, so that a
// crash of the program keeps every record written before it.
struct RecordFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD error = 0; // the first write's failure, 0 while every byte went out
};

void WriteRecord(void* context, const uint8_t* bytes, size_t size) {
    auto* file = static_cast<RecordFile*>(context);
    while (size > 0 && file->error == 0) {
        DWORD written = 0;
        if (!WriteFile(file->handle, bytes, static_cast<DWORD>(size), &written, nullptr) ||
            written == 0) {
            file->error = GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
            break;
        }
        bytes += written;
        size -= written;
    }
}

std::string ErrorNumber(DWORD error) {
    return " (error " + std::to_string(error) + ")";
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes, DWORD* error) {
    HANDLE file = CreateFileW(Wide(path.c_str()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        return false;
    }
    uint8_t chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
            *error = GetLastError();
            CloseHandle(file);
            return false;
        }
        if (got == 0) {
            break;
        }
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
    CloseHandle(file);
    return true;
}

// The replay is over and the game goes on with the player: say so, or which frame differed.
void ReplayEnded(void*, JournalResult result) {
    if (result == JOURNAL_FAILED) {
        WindowsPrint(true, (JournalReplayLine() + "\n").c_str());
        return;
    }
    WindowsPrint(false, ReplayEndText(result == JOURNAL_PASSED, JournalReplayedMessages()).c_str());
}

} // namespace

int main(int, char**) {
    // DLLs the program or the system loads for it later come from the system's folder only,
    // never from the program's folder or the current one, where anybody may have put a DLL.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    int wideCount = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &wideCount);
    std::vector<std::string> arguments;
    for (int i = 0; wide != nullptr && i < wideCount; ++i) {
        arguments.push_back(Narrow(wide[i]));
    }
    LocalFree(wide);
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);
    int argc = static_cast<int>(arguments.size());

    switch (ReadWindowsCommandLine(argc, argv.data())) {
    case COMMAND_HELP:
        WindowsPrint(false, HelpText(true).c_str());
        return 0;
    case COMMAND_VERSION:
        WindowsPrint(false, VersionText(TOVRIN_VERSION).c_str());
        return 0;
    case COMMAND_RUN:
        break;
    }
    JournalOptions journal;
    std::string error;
    if (!ReadJournalOptions(argc, argv.data(), &journal, &error)) {
        WindowsStartFailed(error.c_str());
        return EXIT_START_FAILED;
    }
    if (journal.seedGiven) {
        CoreGiveStartSeed(journal.seed);
    }
    RecordFile record;
    if (!journal.record.empty()) {
        record.handle =
            CreateFileW(Wide(journal.record.c_str()).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                        nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (record.handle == INVALID_HANDLE_VALUE) {
            DWORD openError = GetLastError();
            WindowsStartFailed(
                ("cannot write the journal \"" + journal.record + "\"" + ErrorNumber(openError))
                    .c_str());
            return EXIT_START_FAILED;
        }
        JournalStartRecording(JournalSink{WriteRecord, &record});
    }
    if (!journal.replay.empty()) {
        std::vector<uint8_t> bytes;
        DWORD readError = 0;
        if (!ReadWhole(journal.replay, &bytes, &readError)) {
            WindowsStartFailed(
                ("cannot read the journal \"" + journal.replay + "\"" + ErrorNumber(readError))
                    .c_str());
            return EXIT_START_FAILED;
        }
        JournalReplayOptions options;
        options.fast = journal.fast;
        // The reader of a bug report sees where the game ended up, and may go on from there.
        options.thenPlay = true;
        options.ended = ReplayEnded;
        std::string line;
        if (!JournalStartReplay(bytes.data(), bytes.size(), options, &line)) {
            WindowsStartFailed(("cannot replay \"" + journal.replay + "\": " + line).c_str());
            return EXIT_START_FAILED;
        }
    }
    WindowsSetScaleMode(AsksForIntegerScale(argc, argv.data()));
    int32_t result = CoreRunProgram("");
    JournalStopRecording();
    JournalEndReplay();
    WindowsCloseWindow();
    if (record.handle != INVALID_HANDLE_VALUE) {
        if (record.error != 0) {
            WindowsPrint(true, ("tovrin: the journal \"" + journal.record +
                                "\" was not written whole" + ErrorNumber(record.error) + "\n")
                                   .c_str());
        }
        CloseHandle(record.handle);
    }
    return JournalReplayResult() == JOURNAL_FAILED ? EXIT_REPLAY_FAILED : result;
}
