// main.cpp: the picture generator's command line: writes the game's PNGs or the art sheet.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/artgen/palette.h"
#include "tools/artgen/pictures.h"
#include "tools/artgen/text.h"

namespace {

constexpr const char* DEFAULT_FONTS = "/usr/share/fonts/truetype/dejavu";

int Usage() {
    std::fprintf(stderr, "usage: artgen [--fonts DIR] [--sheet OUT.png] RESOURCES_DIR\n"
                         "  writes RESOURCES_DIR/images/<id>.png and RESOURCES_DIR/icon/*.png,\n"
                         "  or with --sheet only the sheet of every picture at twice its size\n");
    return 2;
}

const RgbImage& Find(const std::vector<Picture>& pictures, const std::string& label) {
    for (const Picture& picture : pictures) {
        if (picture.label == label) {
            return picture.image;
        }
    }
    std::fprintf(stderr, "artgen: no picture %s\n", label.c_str());
    std::exit(1);
}

// Lays rows [top, top + rows) of an image on the screen, keyed (white skipped) or opaque.
void Put(Canvas& screen, const RgbImage& image, int x, int y, bool keyed, int top = 0,
         int rows = -1) {
    if (rows < 0) {
        rows = image.height;
    }
    for (int sy = 0; sy < rows; ++sy) {
        for (int sx = 0; sx < image.width; ++sx) {
            const uint8_t* p = &image.rgb[((top + sy) * image.width + sx) * 3];
            if (keyed && p[0] == 255 && p[1] == 255 && p[2] == 255) {
                continue;
            }
            BlendPixel(screen, x + sx, y + sy, Colour{double(p[0]), double(p[1]), double(p[2])},
                       1.0);
        }
    }
}

// A counter as the game draws it: four glyphs, right-aligned digits, blank for zero.
void PutCounter(Canvas& screen, const RgbImage& digits, int x, int y, int value) {
    std::string text = value == 0 ? "" : std::to_string(value);
    for (int cell = 0; cell < 4; ++cell) {
        int at = cell - (4 - static_cast<int>(text.size()));
        int glyph = at < 0 ? 10 : text[at] - '0';
        Put(screen, digits, x + cell * 14, y, false, (10 - glyph) * 24, 24);
    }
}

// The screen as the game composes it: board, control panel, and what lies over the board.
RgbImage MockScreen(const std::vector<Picture>& pictures, const char* board, int level, int score,
                    const char* over) {
    Canvas screen = MakeCanvas(240, 320, SHEET_GROUND);
    for (int row = 0; row < 12; ++row) {
        for (int col = 0; col < 12; ++col) {
            char cell = board == nullptr ? '.' : board[row * 12 + col];
            int x = col * 20;
            int y = row * 20;
            Put(screen, Find(pictures, cell == '#' ? "171" : "136"), x, y, true);
            if (cell == 'o') {
                Put(screen, Find(pictures, "137"), x + 1, y + 1, true);
            } else if (cell == '*') {
                Put(screen, Find(pictures, "169"), x, y, true, 0, 20);
            }
        }
    }
    Put(screen, Find(pictures, "138"), 0, 240, false);
    Put(screen, Find(pictures, "141"), 5, 245, true);
    Put(screen, Find(pictures, "144"), 5, 270, true);
    Put(screen, Find(pictures, "146"), 5, 295, true);
    Put(screen, Find(pictures, "149"), 110, 244, true);
    Put(screen, Find(pictures, "150"), 175, 244, true);
    Put(screen, Find(pictures, "151"), 110, 266, true);
    Put(screen, Find(pictures, "151"), 175, 266, true);
    Put(screen, Find(pictures, "152"), 182, 295, true);
    Put(screen, Find(pictures, "154"), 211, 295, true);
    Put(screen, Find(pictures, "162"), 110, 297, true);
    if (level > 0) {
        PutCounter(screen, Find(pictures, "170"), 112, 268, level);
        PutCounter(screen, Find(pictures, "170"), 177, 268, score);
    }
    if (over != nullptr) {
        const RgbImage& picture = Find(pictures, over);
        bool panel = picture.width == 230;
        Put(screen, picture, panel ? 5 : 10, panel ? 241 - picture.height : 10, !panel);
    }
    return ToRgb(screen);
}

// Every picture at 2x with its name above it, packed in rows on a neutral ground.
RgbImage DrawSheet(const std::vector<Picture>& pictures) {
    constexpr int WIDTH = 1520;
    constexpr int GAP = 16;
    constexpr int LABEL = 18;
    TextStyle style{FONT_SANS_BOLD, 13};
    struct Place {
        int x;
        int y;
    };
    std::vector<Place> places;
    int x = GAP;
    int y = GAP;
    int rowHeight = 0;
    for (const Picture& picture : pictures) {
        int w = std::max(picture.image.width * 2, TextWidth(style, picture.label));
        int h = picture.image.height * 2 + LABEL;
        if (x + w > WIDTH - GAP && x > GAP) {
            x = GAP;
            y += rowHeight + GAP;
            rowHeight = 0;
        }
        places.push_back({x, y});
        x += w + GAP;
        rowHeight = std::max(rowHeight, h);
    }
    Canvas sheet = MakeCanvas(WIDTH, y + rowHeight + GAP, SHEET_GROUND);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const RgbImage& image = pictures[i].image;
        DrawText(sheet, style, places[i].x, places[i].y + 13, pictures[i].label, INK);
        for (int py = 0; py < image.height * 2; ++py) {
            for (int px = 0; px < image.width * 2; ++px) {
                const uint8_t* p = &image.rgb[((py / 2) * image.width + px / 2) * 3];
                BlendPixel(sheet, places[i].x + px, places[i].y + LABEL + py,
                           Colour{double(p[0]), double(p[1]), double(p[2])}, 1.0);
            }
        }
    }
    return ToRgb(sheet);
}

} // namespace

int main(int argc, char** argv) {
    std::string fonts = DEFAULT_FONTS;
    std::string sheet;
    std::string resources;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fonts") == 0 && i + 1 < argc) {
            fonts = argv[++i];
        } else if (std::strcmp(argv[i], "--sheet") == 0 && i + 1 < argc) {
            sheet = argv[++i];
        } else if (argv[i][0] == '-' || !resources.empty()) {
            return Usage();
        } else {
            resources = argv[i];
        }
    }
    if (resources.empty()) {
        return Usage();
    }
    if (!OpenFonts(fonts)) {
        return 1;
    }
    std::vector<Picture> pictures = DrawPictures();
    int status = 0;
    if (!sheet.empty()) {
        // The sheet ends with the pictures in place on the screen.
        const char* board = "...o....#..."
                            "..oo..o....."
                            "...ooooo...."
                            "#....o..o..."
                            "..o..ooooo.."
                            ".oo....o...."
                            "..o..#.oo..."
                            "..ooo...o..#"
                            "....o..oo..."
                            ".#..oooo...."
                            "......o..o.."
                            "...#........";
        std::string lost(board);
        for (int col = 3; col < 8; ++col) {
            lost[2 * 12 + col] = '*';
        }
        std::vector<Picture> shown = pictures;
        shown.push_back({"", "start-up", MockScreen(pictures, nullptr, 0, 0, "167")});
        shown.push_back({"", "game", MockScreen(pictures, board, 3, 127, nullptr)});
        shown.push_back({"", "lost", MockScreen(pictures, lost.c_str(), 3, 96, "158")});
        shown.push_back({"", "stop", MockScreen(pictures, board, 3, 127, "161")});
        shown.push_back({"", "rules", MockScreen(pictures, board, 3, 127, "156")});
        shown.push_back({"", "idle", MockScreen(pictures, nullptr, 3, 127, "172")});
        if (!WritePng(sheet, DrawSheet(shown))) {
            std::fprintf(stderr, "artgen: cannot write %s\n", sheet.c_str());
            status = 1;
        }
    } else {
        std::filesystem::create_directories(resources + "/images");
        std::filesystem::create_directories(resources + "/icon");
        for (const Picture& picture : pictures) {
            std::string path = resources + "/" + picture.name;
            if (!WritePng(path, picture.image)) {
                std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
                status = 1;
            }
        }
    }
    CloseFonts();
    return status;
}
