// main.cpp: the picture generator's command line: writes the game's PNGs or the art sheet.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "display/display.h"
#include "interface/controls.h"
#include "interface/layout.h"
#include "rules/rules.h"
#include "tools/artgen/catalogue.h"
#include "tools/artgen/dialog_font.h"
#include "tools/artgen/icons.h"
#include "tools/artgen/palette.h"
#include "tools/artgen/pictures.h"
#include "tools/artgen/text.h"

namespace {

// Turns the command line into one of two jobs: writing the pictures, desktop icons and dialog font
// below a resources directory, or writing one sheet of enlarged pictures. main opens the fonts,
// reads the catalogue and has the pictures drawn before it writes anything, so an unusable
// catalogue leaves the existing files as they are. For the sheet, MockScreen looks pictures up by
// number with Find and lays them on a canvas with Put and PutCounter; DrawSheet then packs these
// screens behind the single pictures. The exit status is 0 for success, 1 for a failure and 2 for
// wrong arguments.
constexpr const char* DEFAULT_FONTS = "/usr/share/fonts/truetype/dejavu";

int Usage() {
    std::fprintf(stderr,
                 "usage: artgen [--fonts DIR] [--sheet OUT.png] RESOURCES_DIR\n"
                 "  writes RESOURCES_DIR/images/<id>.png, RESOURCES_DIR/icon/*.png, the desktop\n"
                 "  icons RESOURCES_DIR/linux/icons/tovrin-<size>.png and tovrin.svg and the\n"
                 "  message box font RESOURCES_DIR/dialog/font.png and font.txt,\n"
                 "  or with --sheet only the sheet of every picture at twice its size\n");
    // Differs from the 1 of a failed run, so a calling script can tell wrong arguments from a
    // failure.
    return 2;
}

// Id 7 is looked up as images/7.png, the name DrawPictures gives it. The result refers into the
// vector passed in, so that vector must not change while the reference is in use. A missing id
// ends the program, which spares the callers a check.
const RgbImage& Find(const std::vector<Picture>& pictures, uint16_t id) {
    std::string name = "images/" + std::to_string(id) + ".png";
    for (const Picture& picture : pictures) {
        if (picture.name == name) {
            return picture.image;
        }
    }
    std::fprintf(stderr, "artgen: no picture %s\n", name.c_str());
    std::exit(1);
}

// Lays rows [top, top + rows) of an image on the screen, keyed (white skipped) or opaque.
void Put(Canvas& screen, const RgbImage& image, ScreenPlace place, bool keyed, int top = 0,
         int rows = -1) {
    // The default of -1 means the full height, which fits only with top left at 0; a caller that
    // picks one frame of a strip passes both values.
    if (rows < 0) {
        rows = image.height;
    }
    for (int sy = 0; sy < rows; ++sy) {
        for (int sx = 0; sx < image.width; ++sx) {
            const uint8_t* p = &image.rgb[((top + sy) * image.width + sx) * 3];
            if (keyed && p[0] == 255 && p[1] == 255 && p[2] == 255) {
                continue;
            }
            BlendPixel(screen, place.x + sx, place.y + sy,
                       Colour{double(p[0]), double(p[1]), double(p[2])}, 1.0);
        }
    }
}

// A counter as the game draws it: right-aligned digits, blank cells for zero.
void PutCounter(Canvas& screen, const RgbImage& digits, ScreenPlace place, int value) {
    std::string text = value == 0 ? "" : std::to_string(value);
    // The strip's own height tells how many glyphs it holds, so the row sum below follows the
    // picture.
    int glyphs = digits.height / GLYPH_HEIGHT;
    for (int cell = 0; cell < COUNTER_CELLS; ++cell) {
        // Index into the text, negative in the cells left of the number. For 96 the last two cells
        // give 0 and 1, and the cells before them give -1, -2 and so on, which choose the blank
        // glyph.
        int at = cell - (COUNTER_CELLS - static_cast<int>(text.size()));
        int glyph = at < 0 ? GLYPH_BLANK : text[at] - '0';
        // Glyphs are stacked with glyph 0 lowest, so glyph g starts (glyphs - 1 - g) glyph heights
        // from the top. They are drawn opaque, ground included, as each fills its whole cell.
        Put(screen, digits, {place.x + cell * GLYPH_WIDTH, place.y}, false,
            (glyphs - 1 - glyph) * GLYPH_HEIGHT, GLYPH_HEIGHT);
    }
}

// What lies over the board in a mock screen: a picture at its place, or a panel where panels rest.
struct Over {
    uint16_t picture;
    uint16_t panel;
};

// The screen as the game composes it: board, control panel, and what lies over the board.
RgbImage MockScreen(const std::vector<Picture>& pictures, const char* board, int level, int score,
                    Over over) {
    Canvas screen = MakeCanvas(SCREEN_WIDTH, SCREEN_HEIGHT, SHEET_GROUND);
    const RgbImage& tile = Find(pictures, IMAGE_TILE);
    const RgbImage& block = Find(pictures, IMAGE_BLOCK);
    for (int row = 0; row < BOARD_SIZE; ++row) {
        for (int col = 0; col < BOARD_SIZE; ++col) {
            // A null board stands for an empty one. Otherwise the text must hold BOARD_SIZE *
            // BOARD_SIZE characters, row after row without separators.
            char cell = board == nullptr ? '.' : board[row * BOARD_SIZE + col];
            ScreenPlace place{BOARD_PLACE.x + col * tile.width, BOARD_PLACE.y + row * tile.height};
            // The ground goes down first, and a block or a removal frame is then laid over it.
            Put(screen, Find(pictures, cell == '#' ? IMAGE_OBSTACLE : IMAGE_TILE), place, true);
            if (cell == 'o') {
                // Centres the block in the cell: an 18 pixel block on a 20 pixel tile starts 1
                // pixel in.
                int inset = (tile.width - block.width) / 2;
                Put(screen, block, {place.x + inset, place.y + inset}, true);
            } else if (cell == '*') {
                // StackFrames stores the last frame at the top, so the first tile.height rows show
                // the end of the removal, the full blue ball.
                Put(screen, Find(pictures, IMAGE_REMOVAL_STRIP), place, true, 0, tile.height);
            }
        }
    }
    Put(screen, Find(pictures, IMAGE_CONTROL_PANEL), CONTROL_PANEL_PLACE, false);
    Put(screen, Find(pictures, IMAGE_START_STOP_UP), START_STOP_PLACE, true);
    Put(screen, Find(pictures, IMAGE_HELP_UP), HELP_PLACE, true);
    Put(screen, Find(pictures, IMAGE_ABOUT_UP), ABOUT_PLACE, true);
    Put(screen, Find(pictures, IMAGE_LEVEL_LABEL), LEVEL_LABEL_PLACE, true);
    Put(screen, Find(pictures, IMAGE_SCORE_LABEL), SCORE_LABEL_PLACE, true);
    Put(screen, Find(pictures, IMAGE_COUNTER_BOX), LEVEL_BOX_PLACE, true);
    Put(screen, Find(pictures, IMAGE_COUNTER_BOX), SCORE_BOX_PLACE, true);
    Put(screen, Find(pictures, IMAGE_MINIMIZE_UP), MINIMIZE_PLACE, true);
    Put(screen, Find(pictures, IMAGE_CLOSE_UP), CLOSE_PLACE, true);
    Put(screen, Find(pictures, IMAGE_TITLE_LABEL), TITLE_LABEL_PLACE, true);
    // Level 0 stands for no game yet and leaves both counter boxes empty.
    if (level > 0) {
        PutCounter(screen, Find(pictures, IMAGE_DIGITS), LEVEL_DIGITS_PLACE, level);
        PutCounter(screen, Find(pictures, IMAGE_DIGITS), SCORE_DIGITS_PLACE, score);
    }
    if (over.picture != 0) {
        Put(screen, Find(pictures, over.picture), PICTURE_PLACE, true);
    }
    if (over.panel != 0) {
        const RgbImage& panel = Find(pictures, over.panel);
        // PANEL_BOTTOM is the last row a panel covers, so panels of different heights all end
        // there. The + 1 turns that row into an exclusive end before the height is taken off.
        Put(screen, panel, {PANEL_X, PANEL_BOTTOM + 1 - panel.height}, false);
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
    // The places are worked out first because the sheet's height is known only once the last row
    // is filled; the second loop reads them by the same index.
    std::vector<Place> places;
    int x = GAP;
    int y = GAP;
    int rowHeight = 0;
    for (const Picture& picture : pictures) {
        int w = std::max(picture.image.width * 2, TextWidth(style, picture.label));
        int h = picture.image.height * 2 + LABEL;
        // Starts a new row when the right margin would be crossed. The x > GAP test keeps a
        // picture wider than the sheet from opening an empty row: it is already first in its row
        // and stays there.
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
        // The baseline lies 13 rows into the 18 row label strip, which leaves 5 rows for
        // descending letters.
        DrawText(sheet, style, places[i].x, places[i].y + 13, pictures[i].label, INK);
        for (int py = 0; py < image.height * 2; ++py) {
            for (int px = 0; px < image.width * 2; ++px) {
                // Halving the target position doubles each pixel without smoothing: columns 0 and
                // 1 both read source column 0, columns 2 and 3 read column 1.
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
        // An option that comes last, without its value, fails this test and reaches the '-' test
        // below, which prints the usage.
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
    // Has to come before any drawing, since the pictures measure and draw text.
    if (!OpenFonts(fonts)) {
        return 1;
    }
    Catalogue catalogue;
    std::vector<Picture> pictures;
    // A catalogue that cannot be read and one that does not match the drawings both leave pictures
    // empty, so the one test below covers both.
    if (ReadCatalogue(resources, &catalogue)) {
        pictures = DrawPictures(catalogue);
    }
    if (pictures.empty()) {
        CloseFonts();
        return 1;
    }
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
        // Marks columns 3 to 7 of row 2, the run of five blocks, as removed. The 12 is the length
        // of the rows above and has to agree with BOARD_SIZE.
        std::string lost(board);
        for (int col = 3; col < 8; ++col) {
            lost[2 * 12 + col] = '*';
        }
        // The sheet gets a copy, so that MockScreen goes on searching the plain list while the
        // copy grows.
        std::vector<Picture> shown = pictures;
        for (Picture& icon : DesktopIconSheet(DrawDesktopIcons())) {
            shown.push_back(std::move(icon));
        }
        shown.push_back(
            {"", "start-up", MockScreen(pictures, nullptr, 0, 0, {IMAGE_STARTUP_PICTURE, 0})});
        shown.push_back({"", "game", MockScreen(pictures, board, 3, 127, {0, 0})});
        shown.push_back(
            {"", "lost", MockScreen(pictures, lost.c_str(), 3, 96, {0, IMAGE_LOST_PANEL})});
        shown.push_back({"", "stop", MockScreen(pictures, board, 3, 127, {0, IMAGE_STOP_PANEL})});
        shown.push_back({"", "rules", MockScreen(pictures, board, 3, 127, {0, IMAGE_RULES_PANEL})});
        shown.push_back(
            {"", "idle", MockScreen(pictures, nullptr, 3, 127, {IMAGE_IDLE_PICTURE, 0})});
        if (!WritePng(sheet, DrawSheet(shown))) {
            std::fprintf(stderr, "artgen: cannot write %s\n", sheet.c_str());
            status = 1;
        }
    } else {
        // A failed write is reported and remembered in status, and the loop goes on, so one run
        // names each file that could not be written.
        for (const Picture& picture : pictures) {
            std::string path = resources + "/" + picture.name;
            // Makes any missing parent directories as well; a directory that already exists is no
            // error.
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            if (!WritePng(path, picture.image)) {
                std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
                status = 1;
            }
        }
        if (!WriteDesktopIcons(resources, DrawDesktopIcons())) {
            status = 1;
        }
        if (!WriteDialogFont(fonts, resources + "/dialog")) {
            status = 1;
        }
    }
    CloseFonts();
    return status;
}
