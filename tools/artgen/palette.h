// palette.h: the one small set of colours every picture of the game is drawn from.
#pragma once

#include "tools/artgen/canvas.h"

constexpr Colour INK{46, 34, 24};
constexpr Colour INK_SOFT{98, 78, 56};
constexpr Colour GOLD{222, 176, 70};
constexpr Colour GOLD_LIGHT{242, 210, 122};
constexpr Colour GOLD_DARK{160, 114, 34};
constexpr Colour EDGE{112, 74, 28}; // outline of every button
constexpr Colour FACE_TOP{254, 246, 222};
constexpr Colour FACE_BOTTOM{236, 216, 164};
constexpr Colour PRESSED_TOP{196, 160, 92};
constexpr Colour PRESSED_BOTTOM{224, 194, 128};
constexpr Colour PAPER{251, 246, 230};
constexpr Colour PAPER_SHADE{236, 226, 198};
constexpr Colour BOX_GROUND{246, 240, 218}; // inside of the counter box, behind the digits
constexpr Colour TILE{234, 226, 204};
constexpr Colour TILE_LIGHT{246, 240, 224};
constexpr Colour TILE_LINE{142, 124, 96};
constexpr Colour ORANGE{244, 132, 26};
constexpr Colour ORANGE_DARK{176, 68, 8};
constexpr Colour ORANGE_LIGHT{255, 226, 164};
constexpr Colour BLUE{56, 110, 206};
constexpr Colour BLUE_DARK{22, 48, 118};
constexpr Colour BLUE_LIGHT{196, 222, 255};
constexpr Colour SLATE{96, 104, 122};
constexpr Colour SLATE_LIGHT{170, 178, 196};
constexpr Colour SLATE_DARK{46, 52, 66};
constexpr Colour SPARK{255, 204, 48};
constexpr Colour SPARK_CORE{255, 248, 214};
constexpr Colour NIGHT{24, 34, 64};
constexpr Colour DUSK{70, 92, 146};
constexpr Colour HILL{64, 110, 92};
constexpr Colour HILL_DARK{34, 70, 62};
constexpr Colour SHEET_GROUND{150, 150, 146};
