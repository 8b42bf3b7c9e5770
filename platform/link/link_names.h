// link_names.h: which display a copy shows on, in one spelling, and the file names under which a
// copy with a given class, title and display is found.
#pragma once

#include <string>
#include <string_view>

// One spelling for each display, so that copies on the same display meet and copies on different
// ones never do. An X display name ("[host]:number[.screen]") becomes "x11:" and its number for
// the local server (no host, or "unix"), "x11:host:number" for a remote one; the screen is left
// out, since every screen belongs to the one display. Anything without a colon is a Wayland
// socket, relative to `runtimeDirectory` unless absolute: "wayland:" and its path. A name that is
// neither stays as it is behind "other:"; no display at all is "".
std::string LinkDisplayKey(std::string_view display, std::string_view runtimeDirectory);

// The file name, without a suffix, of the socket and the lock that belong to these names: the
// same for the same three names, different (but for a 64-bit hash's collisions) otherwise.
std::string LinkFileStem(std::string_view className, std::string_view title,
                         std::string_view displayKey);
