// main.cpp: the picture generator's command line: writes the game's PNGs or the art sheet.
#include <cstdio>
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

// Every picture at 2x with its name above it, packed in rows on a neutral ground.
RgbImage DrawSheet(const std::vector<Picture>& pictures) {
    constexpr int WIDTH = 1200;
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
        if (!WritePng(sheet, DrawSheet(pictures))) {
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
