// reference_screen.h: the start-up screen as the tests expect it, built without the game's drawing
// code: straight from the decoded images and the screen layout.
#pragma once

#include <cstdint>
#include <vector>

// The first screen in the display's 5-6-5 format, 2 bytes a pixel, low byte first, rows from the
// top. Fails the running test (and returns an empty frame) when an image leaves a pixel undrawn.
std::vector<uint8_t> ReferenceStartupFrame();
