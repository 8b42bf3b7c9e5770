// compose.h: draws the complete first screen into the back buffer.
#pragma once

#include "interface/layout.h"

// Binds the run-long sprites and draws control panel, buttons, labels, empty counter boxes, board
// grid and start-up picture into the back buffer of appState.surface. Presents nothing.
void ComposeScreen();
