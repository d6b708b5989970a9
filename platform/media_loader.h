// Loads the media module (platform/media/media_module.h) the first time it is asked for: from
// beside the program in a build tree, or from the installed library folder. A program that has
// the module's parts linked in (the tests) uses those instead.
#pragma once

#include "platform/media/media_module.h"

#include <string>

// The module, or null with *pError saying what could not be loaded and why.
const media::Module* MediaModule(std::string* pError);
