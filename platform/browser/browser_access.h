// browser_access.h: the browser device's part of the access layer (browser_access.cpp).
#pragma once

#include <cstdint>

// Page event records beyond the core's DeviceInput numbers (browser_access.js): an access
// action (a: the DeviceAccessAction) and the page's focus landing on a target (a: its index).
constexpr int32_t BROWSER_ACCESS_ACTION = 16;
constexpr int32_t BROWSER_ACCESS_FOCUS = 17;

// Sends the page the latest description of the targets and the focus, when either changed.
// Called only when no page event waits, so the page's focus never runs behind its own events.
void BrowserAccessSync();

// After the page hid the elements (the game stepped aside): the next sync gives the focus back
// to its element, even though the core's focus did not move meanwhile.
void BrowserAccessShowAgain();

// Hands an access record of the page to the core.
void BrowserAccessInput(int32_t record, int32_t a);
