// How the presentation starts, from the command line: the seed of the side-flag generator and
// a trial file to install in place of the built-in set.
#pragma once

#include <string>

struct StartOptions
{
    bool bSeedGiven = false;
    unsigned int nSeed = 0;
    std::string strTrialsFile; // installed at start as File > Open would, subject dialog included
    bool bDemo1 = false;       // start at the "DEMO 1" card once the trials are installed
};

// The options of this run; the command line sets them before the application starts.
StartOptions& CurrentStartOptions();
