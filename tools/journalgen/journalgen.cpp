// journalgen.cpp: writes the fixture journals (tests/journals/*.journal) from the seeded games;
// with --long TAPS FILE, the long game of TAPS taps as a page keeps it while it runs (the
// browser's benchmark brings it back).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/journalgen/journal_games.h"

namespace {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    const bool written =
        file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if ((file != nullptr && std::fclose(file) != 0) || !written) {
        std::fprintf(stderr, "journalgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--long") == 0) {
        const uint32_t taps = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
        const JournalGame game = PlayLongGame(taps, false);
        if (game.taps < taps || !WriteFile(argv[3], game.bytes)) {
            std::fprintf(stderr, "journalgen: the long game was not recorded (%u taps)\n",
                         game.taps);
            return 1;
        }
        return 0;
    }
    const std::string folder = argc > 1 ? argv[1] : "tests/journals";
    const std::vector<JournalGame> games = PlayJournalGames();
    if (games.empty()) {
        return 1;
    }
    for (const JournalGame& game : games) {
        const std::string path = folder + "/" + game.name + ".journal";
        if (!WriteFile(path, game.bytes)) {
            return 1;
        }
        std::printf("journalgen: %s: %zu bytes, %u taps\n", path.c_str(), game.bytes.size(),
                    game.taps);
    }
    return 0;
}
