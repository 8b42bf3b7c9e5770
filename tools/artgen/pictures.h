// pictures.h: draws every picture of the game and the program icon.
#pragma once

#include <string>
#include <vector>

#include "tools/artgen/canvas.h"

struct Picture {
    std::string name;  // path under the resources folder, e.g. "images/136.png"
    std::string label; // what the art sheet writes beside it
    RgbImage image;
};

// Needs the fonts open (OpenFonts).
std::vector<Picture> DrawPictures();
