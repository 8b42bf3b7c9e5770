// instance_link.cpp: the link to another running copy, switched off until it is built.
#include "platform/core/instance_link.h"

void LinkConfigure(const std::string&) {}
std::string LinkDefaultDirectory() { return {}; }
void LinkPublish(const char*, const char*) {}
bool LinkFind(const char*, const char*) { return false; }
bool LinkPost(const char*, const char*, uint32_t, uintptr_t, intptr_t) { return false; }
void LinkPoll() {}
void LinkShutdown() {}
