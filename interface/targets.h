// targets.h: describes what a pen tap can reach right now, for players without a pointer.
#pragma once

#include "platform/device.h"

// The targets of the screen as it is: the board's cells and the buttons, or the open panel's
// answers alone with its words. Reads the game's records and changes nothing.
void DescribeTargets(DeviceTargets* targets);
// Describes the targets and hands them to the platform; the window procedure calls it after
// every message.
void PublishGameTargets();
