// The two ways the program runs without a display: a script of events, and a rendering of every
// screen of the presentation to PNG files.
#pragma once

#include "platform/headless/headless_host.h"
#include "platform/headless/script.h"

#include <functional>
#include <string>
#include <vector>

class CHalvrenView;

// The view of the application running on the host (null before its start and after its end).
using MainViewOf = std::function<CHalvrenView*()>;

// Makes the host's driver play 'steps'.
void DriveScript(CHeadlessHost& host, const MainViewOf& view, std::vector<ScriptStep> steps);

// Makes the host's driver step through the whole chain from the "DEMO 1" card by right
// clicks, writing one PNG per screen into 'dir'. bRandomSides draws the side flags from the
// seeded generator. With dTurnSeconds > 0, each PNG gets a movie beside it (NAME.mp4): the
// screen for that long with auto-rotation on, 30 frames a second. 'format' "svg" or "pdf" writes
// vector figures (NAME.svg, NAME.pdf) instead of the PNGs.
void DriveRender(CHeadlessHost& host, const MainViewOf& view, const std::string& dir,
                 bool bRandomSides, double dTurnSeconds = 0.0,
                 const std::string& format = "png");
