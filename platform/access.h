// access.h: the game's side of the access layer: it tells the platform what a pen tap can reach.
//
// The game describes its targets in the plain terms of device.h and hands the description over
// after every message it handles; the platform keeps it and moves a focus over it for players
// without a pointer (see the access layer in device.h). Nothing here changes what the game does.
#pragma once

#include "platform/device.h"

// Copies the description; the texts it points to must live for the whole run.
void PublishTargets(const DeviceTargets* targets);
// False until the first description arrives (and again after the platform was started afresh),
// so a game that publishes only what changed knows when it must publish anyway.
bool TargetsPublished();
