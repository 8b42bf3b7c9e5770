// dialog_font.h: the desktop dialog's bitmap font, drawn from DejaVu Sans into an atlas.
#pragma once

#include <string>

// Writes `folder`/font.png (every glyph's coverage, black ink on white, packed in rows) and
// `folder`/font.txt (where each glyph lies in the atlas, its offsets, advance and kerning) for
// the regular and the bold face. False, with a message, when a font or a file fails.
bool WriteDialogFont(const std::string& fontDirectory, const std::string& folder);
