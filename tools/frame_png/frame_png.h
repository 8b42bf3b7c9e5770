// frame_png.h: a frame of the display as a PNG picture, for the build-time programs that show
// what the game drew (the README's pictures, a replayed journal's last frame).
#pragma once

#include <cstdint>
#include <string>

// Writes the 240 x 320 frame of 5-6-5 pixels (2 bytes each, low byte first) to `path` as an
// 8-bit RGB PNG, each device pixel a `scale` x `scale` square. False when the file cannot be
// written whole.
bool WriteFramePicture(const std::string& path, const uint8_t* frame, int32_t scale);
