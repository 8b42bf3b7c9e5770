// link_none.cpp: the single-copy link of a host that can run no second copy: it finds nothing.
#include "platform/link/link.h"

bool LinkFind(const char*, const char*) {
    return false;
}

bool LinkResume(const char*, const char*) {
    return false;
}

void LinkPublish(const char*, const char*) {}

void LinkShutdown() {}

int LinkWaitHandle() {
    return -1;
}

void LinkService() {}

void LinkConfigure(const char*, const char*) {}
