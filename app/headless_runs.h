// The two ways the program runs without a display: a script of events, and a rendering of every
// screen of the presentation to PNG files.
#pragma once

#include "platform/headless/headless_backend.h"
#include "platform/headless/script.h"

#include <string>
#include <vector>

// Makes the backend's driver play 'steps'.
void DriveScript(CHeadlessBackend& backend, std::vector<ScriptStep> steps);

// Makes the backend's driver step through the whole chain from the "DEMO 1" card by right
// clicks, writing one PNG per screen into 'dir'. bRandomSides draws the side flags from the
// seeded generator.
void DriveRender(CHeadlessBackend& backend, const std::string& dir, bool bRandomSides);
