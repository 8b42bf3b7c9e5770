// instance_link.h: how a second start of the program finds the first and hands it a message.
//
// Each running copy listens on a Unix domain socket in a directory only its user can enter
// ($XDG_RUNTIME_DIR, else a checked per-user directory). The socket's name comes from the
// window's class name and title; a peer that connects must prove both, exactly, and be of the
// same user. Records are fixed-size; anything else is dropped. Used by the platform core only.
#pragma once

#include <cstdint>
#include <string>

// Where the sockets live; an empty directory turns the link off (FindWindow then only sees this
// program's own windows). Called by the core when a device starts.
void LinkConfigure(const std::string& runtimeDirectory);
// The directory the desktop device uses: $XDG_RUNTIME_DIR/tovrin, or a per-user directory under
// /tmp created with mode 0700 whose owner and mode are checked. Empty, after one line on stderr,
// when no safe directory can be had.
std::string LinkDefaultDirectory();

// Makes this copy's top-level window findable. A socket left by a copy that crashed is detected
// and replaced. Called by CreateWindowEx for a top-level window.
void LinkPublish(const char* className, const char* title);
// True when another running copy has a top-level window with exactly this class and title.
bool LinkFind(const char* className, const char* title);
// Delivers a message to that copy's queue. True when it was handed over.
bool LinkPost(const char* className, const char* title, uint32_t message, uintptr_t wParam,
              intptr_t lParam);
// Takes what peers have sent, without ever blocking on a slow or silent peer, and queues each
// well-formed message for this copy's window (CoreInput). Called by the core's message loop.
void LinkPoll();
// Stops listening and removes the socket. Called at exit and by HeadlessReset.
void LinkShutdown();
