// desktop_access.h: the desktop's screen reader side: the game as the host's accessibility tree
// (ATK, carried to readers by the AT-SPI bridge), kept in step with the access layer.
#pragma once

#include <poll.h>

#include <cstdint>

// Starts the bridge for the open window, unless NO_AT_BRIDGE=1 or the session has no bus (then
// at most one line on stderr says the readers cannot see the game).
void DesktopAccessStart();
// Brings the tree up to date with the description, the core's focus and the window's own focus,
// and tells the readers what changed. Cheap when nothing did: called before every wait.
void DesktopAccessUpdate();
// In the middle of a message, when the game shows a frame: the tree follows a description
// published there (a panel as it starts to slide in), without serving the readers.
void DesktopAccessFollow();
// Before a wait (for input, or a pause of an animation): the descriptors the bridge wants watched,
// at most `capacity` of them (their count is returned; 0 while the bridge is off), and `timeoutMs`
// shortened to when it wants to run (negative: no bound).
int32_t DesktopAccessPrepare(pollfd* handles, int32_t capacity, int32_t* timeoutMs);
// After that wait, with what it found: runs what the bridge has to do (readers' questions,
// their actions). True when a reader's action went to the core as input.
bool DesktopAccessDispatch(const pollfd* handles, int32_t count);
// Takes the game off the bus at the end of the program.
void DesktopAccessStop();
