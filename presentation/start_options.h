// How the presentation starts, from the command line: the seed of the side-flag generator, a
// trial file to install in place of the built-in set, the physical set-up of a setup file and
// whether the parameters dialog opens at start.
#pragma once

#include "presentation/examples_file.h"
#include "presentation/setup_file.h"

#include <memory>

#include <string>

class CHalvrenView;

struct StartOptions
{
    bool bSeedGiven = false;
    unsigned int nSeed = 0;
    std::string strTrialsFile; // installed at start as File > Open would, subject dialog included
    bool bDemo1 = false;       // start at the "DEMO 1" card once the trials are installed
    bool bSetupGiven = false;  // take 'setup' as if loaded in the parameters dialog and confirmed
    SetupValues setup;
    bool bOpenParameters = false; // open the parameters dialog once the presentation has started
    std::string strDataFolder;    // where sessions with a subject are recorded; "" the default
    bool bNoLog = false;          // record no sessions
    bool bCalibrate = false;      // start on the calibration screen
    // Say on standard error when the set-up does not fit the monitor; off without a display,
    // where no monitor stands in front of anyone.
    bool bReportSetup = true;
    // The real-object examples of an examples file, read and checked already; null: the built-in.
    std::shared_ptr<const UserExampleSet> pExamples;
    // An examples file opened at start as File > Open opens it (a refusal in a message box).
    std::string strOpenExamples;
};

// Once the application has made its view: the set-up of the options goes to the
// view, as the parameters dialog's OK hands it over (through the fields' text), and the
// parameters dialog is asked for after the presentation's start, which is already posted.
void ApplyStartOptions(CHalvrenView& view, const StartOptions& options);
