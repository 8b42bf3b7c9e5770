// layout.cpp: the sprites that stay bound for the whole run.
#include "interface/layout.h"

Sprite blockSprite;
Sprite appearFrames;
Sprite removalFrames;
Sprite digitSprite;
Sprite obstacleSprite;
Sprite tileSprite;
