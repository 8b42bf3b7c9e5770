// pictures.h: draws every picture of the game and the program icon.
#pragma once

#include <string>
#include <vector>

#include "tools/artgen/canvas.h"
#include "tools/artgen/catalogue.h"

struct Picture {
    std::string name;  // path under the resources folder, e.g. "images/136.png"
    std::string label; // what the art sheet writes beside it
    RgbImage image;
};

// Every image of the catalogue at its listed size, in its order, then its icons. Needs the fonts
// open (OpenFonts). Empty, with the faults on stderr, when the catalogue lists an image that is
// never drawn or at another size, or misses one that is.
std::vector<Picture> DrawPictures(const Catalogue& catalogue);
