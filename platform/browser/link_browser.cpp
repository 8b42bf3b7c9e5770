// link_browser.cpp: the single-copy link between tabs of one browser: the Web Locks API lets
// exactly one tab of a site hold the game's names, and a BroadcastChannel carries a second
// tab's request to the one that holds them (link_browser.js does both).
#include <cstdint>

#include "platform/link/link.h"

extern "C" {
// link_browser.js
int32_t LinkBrowserFind(const char* className, const char* title);
int32_t LinkBrowserResume(const char* className, const char* title);
void LinkBrowserPublish(const char* className, const char* title);
void LinkBrowserShutdown();
}

bool LinkFind(const char* className, const char* title) {
    return LinkBrowserFind(className != nullptr ? className : "", title != nullptr ? title : "") !=
           0;
}

bool LinkResume(const char* className, const char* title) {
    return LinkBrowserResume(className != nullptr ? className : "",
                             title != nullptr ? title : "") != 0;
}

void LinkPublish(const char* className, const char* title) {
    LinkBrowserPublish(className != nullptr ? className : "", title != nullptr ? title : "");
}

void LinkShutdown() {
    LinkBrowserShutdown();
}

// A tab's requests arrive as page events: link_browser.js queues each resume with the device's
// own events, and the device's wait hands it to the core.
int LinkWaitHandle() {
    return -1;
}

void LinkService() {}

// Tabs meet by the site they come from; there is no directory or display to name.
void LinkConfigure(const char* directory, const char* display) {
    (void)directory;
    (void)display;
}
