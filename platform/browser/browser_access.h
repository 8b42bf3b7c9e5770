// browser_access.h: the browser device's part of the access layer (browser_access.cpp).
#pragma once

#include <cstdint>

// Page event records beyond the core's DeviceInput numbers (browser_access.js): an access
// action (a: the DeviceAccessAction), the page's focus landing on a target and a screen reader's
// click on one (a: its index, b: the serial of the description the page showed).
constexpr int32_t BROWSER_ACCESS_ACTION = 16;
constexpr int32_t BROWSER_ACCESS_FOCUS = 17;
constexpr int32_t BROWSER_ACCESS_CLICK = 18;

// Sends the page the latest description of the targets and the focus, when either changed.
// Called when no page event waits, so the page's focus never runs behind its own events.
void BrowserAccessSync();
// The same while the game animates, when only a new description is worth sending: a panel that
// starts to slide in is told of at once, not when it stands still.
void BrowserAccessSyncChanged();

// After the page hid the elements (the game stepped aside): the next sync gives the focus back
// to its element, even though the core's focus did not move meanwhile.
void BrowserAccessShowAgain();

// Hands an access record of the page to the core.
void BrowserAccessInput(int32_t record, int32_t a, int32_t b);
