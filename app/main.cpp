// Start-up: the command line, the host (the desktop, or headless), the application on it.
#include "app/command_line.h"
#include "app/halvren_app.h"
#include "app/headless_runs.h"
#include "app/monitor_list.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/script.h"
#include "platform/printable.h"
#include "platform/regular_file.h"
#include "platform/wx/wx_host.h"
#include "presentation/examples_file.h"
#include "presentation/setup_file.h"
#include "presentation/start_options.h"
#include "presentation/trial_file.h"
#include "view/halvren_view.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_FILE = 3;
constexpr int EXIT_START = kDisplayExitCode;

// The application on 'host', from its start to the end of the host's event loop.
template <typename Host>
int RunApplication(Host& host, const StartOptions& start, const std::string& strDocument,
                   bool bMonitorGiven, CHalvrenApp** ppApp = nullptr)
{
    std::unique_ptr<CSettingsStore> pSettings = host.OpenSettings(kSettingsCompany, kAppName);
    // Without --monitor, the monitor the settings keep, if any.
    if (!bMonitorGiven && pSettings)
        TakeKeptMonitor(host, *pSettings, std::cerr);
    CHalvrenApp app(host, std::move(pSettings), start);
    if (ppApp)
        *ppApp = &app;
    const int nCode = host.Run(app, [&] { return app.InitInstance(strDocument) != FALSE; });
    const int nExit = app.ExitInstance();
    app.OnClose();
    if (ppApp)
        *ppApp = nullptr;
    return nCode != 0 ? nCode : nExit;
}

// --monitors and --monitor on the host: true when the run goes on, else *pExit is its code.
bool TakeMonitorOptions(CHost& host, const HalvrenOptions& options, int* pExit)
{
    if (options.bMonitors)
    {
        std::cout << FormatMonitorList(host.Monitors());
        *pExit = 0;
        return false;
    }
    if (options.nMonitor > 0)
    {
        std::string error;
        const int nIndex = ChooseMonitor(host.Monitors(), options.nMonitor, &error);
        if (nIndex < 0)
        {
            std::cerr << "halvren: " << error << '\n';
            *pExit = EXIT_USAGE;
            return false;
        }
        host.SetMonitor(nIndex);
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    HalvrenOptions options;
    std::string error;
    if (!ParseHalvrenCommandLine(args, &options, &error))
    {
        // The sentence quotes the user's argument: shown as data, so that control characters in
        // it cannot work on the terminal. The sentence's own words are printable already.
        std::cerr << "halvren: " << Printable(error) << '\n';
        return EXIT_USAGE;
    }
    if (options.bHelp)
    {
        std::cout << HalvrenUsage();
        return 0;
    }
    if (options.bVersion)
    {
        std::cout << "Halvren " << HALVREN_VERSION << '\n';
        return 0;
    }
    // An examples file is read whole, with everything it names, before anything starts.
    std::shared_ptr<const UserExampleSet> pExamples;
    const bool bCheckExamples = IsExamplesFileName(options.strCheck);
    if (bCheckExamples || !options.strExamples.empty())
    {
        const std::string& path = bCheckExamples ? options.strCheck : options.strExamples;
        auto pSet = std::make_shared<UserExampleSet>();
        std::string examplesError;
        if (!ReadExamplesFile(path, pSet.get(), &examplesError))
        {
            // The message shows the file's own words as data already.
            std::cerr << "halvren: " << examplesError << '\n';
            return EXIT_FILE;
        }
        if (bCheckExamples)
        {
            std::cout << pSet->size() << (pSet->size() == 1 ? " example" : " examples") << '\n';
            return 0;
        }
        pExamples = std::move(pSet);
    }
    if (!options.strCheck.empty() || !options.strTrials.empty())
    {
        const std::string& path = options.strCheck.empty() ? options.strTrials : options.strCheck;
        std::vector<TrialRecord> records;
        TrialFileError trialError;
        if (!ReadTrialFile(path, &records, &trialError))
        {
            std::cerr << "halvren: " << Printable(path) << ": "
                      << DescribeTrialFileError(trialError) << '\n';
            return EXIT_FILE;
        }
        if (!options.strCheck.empty())
        {
            std::cout << records.size() << (records.size() == 1 ? " trial" : " trials") << '\n';
            return 0;
        }
    }
    StartOptions start;
    if (!options.strSetup.empty())
    {
        // Read whole and checked before anything starts: a refused file changes nothing.
        SetupValues setup;
        SetupFileError setupError;
        if (!ReadSetupFile(options.strSetup, &setup, &setupError))
        {
            std::cerr << "halvren: " << Printable(options.strSetup) << ": "
                      << DescribeSetupFileError(setupError) << '\n';
            return EXIT_FILE;
        }
        start.bSetupGiven = true;
        start.setup = setup;
    }
    start.bOpenParameters = options.bParameters;
    start.bCalibrate = options.bCalibrate;
    start.bReportSetup = options.strBackend != "headless" && options.strScript.empty() &&
                         options.strRender.empty();
    start.pExamples = pExamples;
    // --trials was read and checked above; an --open file is read only by the presentation's
    // start, which reports a file it cannot take in a message box, as File > Open does.
    start.strTrialsFile =
        options.strTrials.empty() ? options.strOpen : options.strTrials;
    // An examples file given to --open (as the desktop opens one) is read by the presentation's
    // start in the same way.
    if (IsExamplesFileName(options.strOpen))
    {
        start.strOpenExamples = options.strOpen;
        start.strTrialsFile.clear();
    }
    start.strDataFolder = options.strData;
    // Pictures are made without a subject: --render records no session.
    start.bNoLog = options.bNoLog || !options.strRender.empty();
    start.bSeedGiven = options.bSeedGiven;
    start.nSeed = options.nSeed;
    start.bDemo1 = options.bDemo1 || !options.strRender.empty();
    if (!options.strRender.empty())
    {
        struct stat st
        {
        };
        if (stat(options.strRender.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        {
            std::cerr << "halvren: --render needs an existing folder, and '"
                      << Printable(options.strRender) << "' is not one.\n";
            return EXIT_FILE;
        }
    }

    if (!options.strDocument.empty())
    {
        // Only looked at, never read; and only a regular file, as the file readers take: a
        // pipe with no writer would block the document's open for good, and a device or a
        // folder is no document.
        RegularFileError documentError;
        const int fd = OpenRegularFile(options.strDocument, &documentError);
        if (fd < 0)
        {
            std::cerr << "halvren: cannot open the document '" << Printable(options.strDocument)
                      << "': " << documentError.strDetail << ".\n";
            return EXIT_FILE;
        }
        ::close(fd);
    }

    std::vector<ScriptStep> steps;
    if (!options.strScript.empty())
    {
        std::ifstream in(options.strScript, std::ios::binary);
        if (!in)
        {
            std::cerr << "halvren: cannot open the script '" << Printable(options.strScript)
                      << "': " << std::strerror(errno) << ".\n";
            return EXIT_FILE;
        }
        std::ostringstream text;
        text << in.rdbuf();
        if (!ParseScript(text.str(), options.strScript, &steps, &error))
        {
            // The script's name and the words of its line, as data.
            std::cerr << "halvren: " << Printable(error) << '\n';
            return EXIT_FILE;
        }
    }

    if (options.strBackend == "headless")
    {
        HeadlessOptions headless;
        headless.nScreenWidth = headless.nClientWidth = options.nWidth;
        headless.nScreenHeight = headless.nClientHeight = options.nHeight;
        headless.bEchoMessageBoxes = true;
        CHeadlessHost host(headless);
        int nExit = 0;
        if (!TakeMonitorOptions(host, options, &nExit))
            return nExit;
        CHalvrenApp* pApp = nullptr;
        const MainViewOf view = [&pApp]() { return pApp ? pApp->View() : nullptr; };
        if (!options.strRender.empty())
        {
            // The subject dialog of a trial file gets the anonymous subject, and random sides
            // only when a seed says how they fall.
            host.QueueDialogAnswer(
                [bRandom = options.bSeedGiven](CDialog& dialog, CDialogControls& controls)
                {
                    controls.SetText(1000, "anonymous");
                    controls.SetCheck(1002, bRandom ? 1 : 0);
                    dialog.OnDialogCommand(IDOK);
                });
            DriveRender(host, view, options.strRender, options.bSeedGiven, options.dTurnSeconds,
                        options.strFormat);
        }
        else
            DriveScript(host, view, std::move(steps));
        return RunApplication(host, start, options.strDocument, options.nMonitor > 0, &pApp);
    }

    auto host = CreateWxHost(argc, argv, &error);
    if (!host)
    {
        std::cerr << "halvren: " << error << '\n';
        return EXIT_START;
    }
    int nExit = 0;
    if (!TakeMonitorOptions(*host, options, &nExit))
        return nExit;
    return RunApplication(*host, start, options.strDocument, options.nMonitor > 0);
}
