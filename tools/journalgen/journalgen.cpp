// journalgen.cpp: writes the fixture journals (tests/journals/*.journal) from the seeded games.
#include <cstdio>
#include <string>

#include "tools/journalgen/journal_games.h"

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "tests/journals";
    const std::vector<JournalGame> games = PlayJournalGames();
    if (games.empty()) {
        return 1;
    }
    for (const JournalGame& game : games) {
        const std::string path = folder + "/" + game.name + ".journal";
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr ||
            std::fwrite(game.bytes.data(), 1, game.bytes.size(), file) != game.bytes.size() ||
            std::fclose(file) != 0) {
            std::fprintf(stderr, "journalgen: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("journalgen: %s: %zu bytes, %u taps\n", path.c_str(), game.bytes.size(),
                    game.taps);
    }
    return 0;
}
