// link_posix.h: what the Unix socket link offers beyond link.h, for the desktop and its tests.
#pragma once

#include <string>

// The directory the link uses when nobody configures it: $XDG_RUNTIME_DIR/tovrin, or a per-user
// directory under /tmp, made with mode 0700 if missing; its owner and mode are checked. Empty,
// after one line on stderr, when no safe directory can be had.
std::string LinkDefaultDirectory();
