// icons.h: the desktop icon, drawn afresh at every size a desktop theme asks for, and as SVG.
#pragma once

#include <string>
#include <vector>

#include "tools/artgen/canvas.h"
#include "tools/artgen/pictures.h"

struct DesktopIcon {
    int size; // width and height in pixels
    RgbaImage image;
};

// One for each size of the icon theme, 16 to 256 pixels, smallest first.
std::vector<DesktopIcon> DrawDesktopIcons();
// The same drawing as the largest size, as an SVG 1.1 document in its pixel units.
std::string DesktopIconSvg();
// Writes RESOURCES_DIR/linux/icons/tovrin-<size>.png for each icon and tovrin.svg; false, with a
// message, when one cannot be written.
bool WriteDesktopIcons(const std::string& resourcesDir, const std::vector<DesktopIcon>& icons);
// The icons for the art sheet, each laid on a checkerboard so its transparency shows.
std::vector<Picture> DesktopIconSheet(const std::vector<DesktopIcon>& icons);
