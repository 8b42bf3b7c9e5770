// link.h: the single-copy link: how a start finds the copy of the game already running on the
// same display for the same user, and asks it to come forward.
//
// The core reaches the link only through the four calls of its first half; a device library
// brings the implementation that suits its host: the desktop, Windows and headless devices link
// `platform_link` (on POSIX hosts a Unix socket in a private directory, with a lock; on Windows a
// session mutex and the running copy's window, link_windows.cpp), the browser's device links
// `platform_link_browser` (a Web Lock and a BroadcastChannel), and a program whose host can run
// no second copy links `platform_link_none`, which finds nothing. Plain types only.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Called by the platform core.

// Called by FindWindow: true when another copy whose top-level window has exactly this class
// and title runs on this display for this user. When it answers false, this copy holds the names
// until it publishes them (LinkPublish) or ends, so that of any number of simultaneous starts
// exactly one finds nothing and every other one finds that one.
bool LinkFind(const char* className, const char* title);

// Called by PostMessage for the resume (WM_USER with both parameters 0) to a copy LinkFind
// found: asks it to come forward. True when the running copy took the request.
bool LinkResume(const char* className, const char* title);

// Called by CreateWindowEx for the program's top-level window: makes this copy findable under
// the names, then lets go of the claim LinkFind took.
void LinkPublish(const char* className, const char* title);

// Called when the program ends and by the core's reset: stops being findable and lets go of any
// claim.
void LinkShutdown();

// ---------------------------------------------------------------------------------------------
// Called by a device.

// A descriptor that becomes readable when a peer wants to be served, for a device that waits on
// its host's input and on the link at once; -1 when there is none.
int LinkWaitHandle();

// Serves the peers that are waiting, without ever blocking on a slow or silent one. A resume
// request for this copy's names becomes CoreInput(INPUT_RESUME, 0, 0); nothing else a peer sends
// reaches the program.
void LinkService();

// Where the link lives. `directory` holds the sockets (empty turns the link off); `display` names
// the display this copy shows on, so that copies on other displays never meet. Called by the
// headless device's reset, by the link's tests, and by a device that knows the display its window
// is on; a null `directory` takes the default directory ($XDG_RUNTIME_DIR or a private directory
// under /tmp). Without a call (or after one with both null) the link configures itself from the
// environment the first time it is used: the default directory, and $WAYLAND_DISPLAY or $DISPLAY.
void LinkConfigure(const char* directory, const char* display);
