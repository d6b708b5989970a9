// The command line of the program: parsed into options, or refused with one clear sentence.
#pragma once

#include <string>
#include <vector>

struct HalvrenOptions
{
    std::string strDocument;    // the document argument; nothing is read from it
    std::string strBackend;     // "" picks the desktop
    std::string strScript;      // --script: play it headless
    std::string strCheck;       // --check: report on a trial file and exit
    std::string strRender;      // --render: every screen to PNG files in this folder
    double dTurnSeconds = 0.0;  // --turn: with --render, a movie of this many seconds of turning
    std::string strFormat = "png"; // --format: with --render, png, svg or pdf
    bool bFormatGiven = false;
    bool bDemo1 = false;        // --demo1: start at the "DEMO 1" card
    std::string strTrials;      // --trials: install this trial file at start
    std::string strOpen;        // --open: open this trial file at start, as File > Open does
    std::string strSetup;       // --setup: take the physical set-up from this setup file
    bool bParameters = false;   // --parameters: open the parameters dialog at start
    std::string strData;        // --data: the folder that sessions with a subject go to
    bool bNoLog = false;        // --no-log: record no sessions
    std::string strExamples;    // --examples: real-object examples from this examples file
    bool bSeedGiven = false;    // --seed
    unsigned int nSeed = 0;
    int nWidth = 1024;          // --size, for the headless backend
    int nHeight = 768;
    bool bMonitors = false;     // --monitors: list the desktop's monitors and exit
    int nMonitor = 0;           // --monitor: present on this monitor (1 the first); 0 the primary
    bool bCalibrate = false;    // --calibrate: start on the calibration screen
    bool bHelp = false;
    bool bVersion = false;
};

// Returns false with a one-sentence reason in *pError for a usage error.
bool ParseHalvrenCommandLine(const std::vector<std::string>& args, HalvrenOptions* pOptions,
                             std::string* pError);

// The names of the backends, in the order --help lists them.
const std::vector<std::string>& BackendNames();

std::string HalvrenUsage();
