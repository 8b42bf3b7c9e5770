// pictures.h: draws every picture of the game and the program icon.
#pragma once

#include <string>
#include <vector>

#include "tools/artgen/canvas.h"
#include "tools/artgen/catalogue.h"
#include "tools/artgen/palette.h"

struct Picture {
    std::string name;  // path under the resources folder, e.g. "images/136.png"
    std::string label; // what the art sheet writes beside it
    RgbImage image;
};

struct BallColours {
    Colour dark;
    Colour base;
    Colour light;
};
constexpr BallColours ORANGE_BALL{ORANGE_DARK, ORANGE, ORANGE_LIGHT};
constexpr BallColours BLUE_BALL{BLUE_DARK, BLUE, BLUE_LIGHT};

// The colour of a lit ball at (nx, ny), its centre 0 and its edge 1 away; `spin` slides the
// highlight sideways.
Colour BallShade(const BallColours& colours, double nx, double ny, double spin = 0.0);
// A lit ball; `squash` narrows it to show it turning, `spin` slides its highlight with the turn.
void DrawBall(Canvas& canvas, double cx, double cy, double radius, const BallColours& colours,
              double squash = 1.0, double spin = 0.0);

// Every image of the catalogue at its listed size, in its order, then its icons. Needs the fonts
// open (OpenFonts). Empty, with the faults on stderr, when the catalogue lists an image that is
// never drawn or at another size, or misses one that is.
std::vector<Picture> DrawPictures(const Catalogue& catalogue);
