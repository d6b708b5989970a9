/*
 * Turns the argument list into a HalvrenOptions in two stages: a loop reads each option and checks
 * the form of its value, then a series of tests refuses combinations that can only be judged once
 * all arguments are known. The first problem found ends the parse with a sentence in *pError. The
 * caller's options are written only at the very end, so a refused command line leaves them as they
 * were. The backend list serves both the check of --backend and the wording of its errors, while
 * the usage text is a separate literal kept in step by hand.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>

// An entry added here is at once accepted by --backend and named in its errors, but the usage text
// and the wx and headless tests at the end of the parser spell the names out themselves.
const std::vector<std::string>& BackendNames()
{
    static const std::vector<std::string> names{"wx", "headless"};
    return names;
}

namespace
{
std::string JoinNames()
{
    std::string joined;
    // The separator is left out while joined is still empty, so the two names give "wx, headless".
    for (const std::string& name : BackendNames())
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}
// Reads a size such as 800x600, with a lower-case x. The outputs are written only when both
// numbers pass, so a refused size leaves the defaults standing.
bool ParseSize(const std::string& text, int* pWidth, int* pHeight)
{
    // The first x splits the text: in "800x600" it is at index 3, so the width is characters 0 to
    // 2 and the height starts at index 4. In "800x600x2" the height stops at the second x and is
    // refused below.
    const auto x = text.find('x');
    if (x == std::string::npos)
        return false;
    int w = 0, h = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const auto r1 = std::from_chars(begin, begin + x, w);
    const auto r2 = std::from_chars(begin + x + 1, end, h);
    // from_chars stops at the first character that does not fit, so comparing ptr with the end of
    // each half refuses "800 x600" and "800x600px". An empty half, as in "x600", comes back with
    // an error code.
    if (r1.ec != std::errc() || r1.ptr != begin + x || r2.ec != std::errc() || r2.ptr != end)
        return false;
    // from_chars accepts a minus sign for an int, so "-800x600" gets this far and is stopped by
    // the lower bound.
    if (w < 1 || h < 1 || w > 16384 || h > 16384)
        return false;
    *pWidth = w;
    *pHeight = h;
    return true;
}

// Whether a file name ends in ".tvl", in any case, as trial files are named.
bool IsTrialFileName(const std::string& name)
{
    static const char SUFFIX[] = ".tvl";
    const std::size_t n = sizeof SUFFIX - 1;
    // n is 4, the terminating null left out. A name must be longer than the suffix, so ".tvl"
    // alone does not count, nor does the empty string of a missing document, and the step back
    // from end() below stays inside the name.
    if (name.size() <= n)
        return false;
    // Only the name's side is lowered, since SUFFIX is already lower case. The cast is needed
    // because tolower is undefined for the negative values a plain char may hold, as in UTF-8
    // names.
    return std::equal(name.end() - static_cast<std::ptrdiff_t>(n), name.end(), SUFFIX,
                      [](char a, char b)
                      { return std::tolower(static_cast<unsigned char>(a)) == b; });
}
} // namespace

// args must not include the program's own name, which would be taken as the document. Options may
// come in any order, and a repeated one replaces its earlier value, whereas a second document is
// an error. --help and --version only set flags, so a bad argument after them still fails the
// parse. A lone "-" is taken as a document, not as an option.
bool ParseHalvrenCommandLine(const std::vector<std::string>& args, HalvrenOptions* pOptions,
                             std::string* pError)
{
    HalvrenOptions options;
    // A branch that takes a value moves i onto it, so the loop's own step then lands on the next
    // option.
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h")
            options.bHelp = true;
        else if (arg == "--version")
            options.bVersion = true;
        else if (arg == "--backend")
        {
            if (i + 1 >= args.size())
            {
                *pError = "--backend needs a name (" + JoinNames() + ").";
                return false;
            }
            // The next argument is taken whatever it looks like, so "--backend --demo1" is refused
            // as an unknown backend.
            options.strBackend = args[++i];
            const auto& names = BackendNames();
            if (std::find(names.begin(), names.end(), options.strBackend) == names.end())
            {
                *pError = "unknown backend '" + options.strBackend + "'; the backends are " +
                          JoinNames() + ".";
                return false;
            }
        }
        else if (arg == "--demo1")
            options.bDemo1 = true;
        else if (arg == "--parameters")
            options.bParameters = true;
        else if (arg == "--monitors")
            options.bMonitors = true;
        else if (arg == "--calibrate")
            options.bCalibrate = true;
        else if (arg == "--monitor")
        {
            // The value is looked at without moving i, which advances only once the number is
            // accepted. A missing value and an empty one both become the empty string and get the
            // shorter message.
            const std::string value = i + 1 < args.size() ? args[i + 1] : std::string();
            int n = 0;
            const auto r = std::from_chars(value.data(), value.data() + value.size(), n);
            // The whole value must be a number from 1 up: "2" passes, while "2a", "0", "-1" and a
            // number too large for an int are refused. Whether such a monitor exists is not
            // checked here.
            if (value.empty() || r.ec != std::errc() || r.ptr != value.data() + value.size() ||
                n < 1)
            {
                *pError = "--monitor needs a monitor's number (1 the first; halvren --monitors "
                          "lists them)" +
                          (value.empty() ? std::string(".") : ", not '" + value + "'.");
                return false;
            }
            ++i;
            options.nMonitor = n;
        }
        else if (arg == "--no-log")
            options.bNoLog = true;
        else if (arg == "--data")
        {
            // An empty folder name is refused because an empty strData means that --data was not
            // given, which the --no-log test below relies on.
            if (i + 1 >= args.size() || args[i + 1].empty())
            {
                *pError = "--data needs a folder.";
                return false;
            }
            options.strData = args[++i];
        }
        else if (arg == "--check" || arg == "--trials" || arg == "--open" || arg == "--seed" ||
                 arg == "--render" || arg == "--setup" || arg == "--examples")
        {
            if (i + 1 >= args.size())
            {
                *pError = arg + (arg == "--seed"     ? " needs a whole number."
                                 : arg == "--render" ? " needs a folder."
                                                     : " needs a file.");
                return false;
            }
            // arg was bound before i moves, so it still names the option while value holds the
            // argument after it.
            const std::string value = args[++i];
            if (arg == "--check")
                options.strCheck = value;
            else if (arg == "--render")
                options.strRender = value;
            else if (arg == "--trials")
                options.strTrials = value;
            else if (arg == "--open")
                options.strOpen = value;
            else if (arg == "--setup")
                options.strSetup = value;
            else if (arg == "--examples")
                options.strExamples = value;
            else
            {
                // Reading into an unsigned type makes from_chars refuse a minus sign, and
                // 4294967296 fails as out of range where unsigned int has 32 bits.
                unsigned int seed = 0;
                const auto r = std::from_chars(value.data(), value.data() + value.size(), seed);
                if (r.ec != std::errc() || r.ptr != value.data() + value.size())
                {
                    *pError =
                        "--seed needs a whole number from 0 to 4294967295, not '" + value + "'.";
                    return false;
                }
                // Zero is a valid seed, so the flag is what tells "--seed 0" from no --seed at
                // all.
                options.bSeedGiven = true;
                options.nSeed = seed;
            }
        }
        else if (arg == "--format")
        {
            const std::string value = i + 1 < args.size() ? args[++i] : std::string();
            // The match is exact, so "PNG" is refused, and so is the empty string that stands for
            // a missing value.
            if (value != "png" && value != "svg" && value != "pdf")
            {
                *pError = "--format needs png, svg or pdf" +
                          (value.empty() ? std::string(".") : ", not '" + value + "'.");
                return false;
            }
            options.strFormat = value;
            // strFormat starts as "png", so its value cannot show whether --format was typed; the
            // test for a missing --render needs this flag.
            options.bFormatGiven = true;
        }
        else if (arg == "--turn")
        {
            const std::string value = i + 1 < args.size() ? args[i + 1] : std::string();
            double seconds = 0.0;
            const auto r = std::from_chars(value.data(), value.data() + value.size(), seconds);
            // The range is written as a negated test so that "nan", which from_chars reads as a
            // number, is refused too: both comparisons with it are false. "inf" fails the upper
            // bound.
            if (value.empty() || r.ec != std::errc() || r.ptr != value.data() + value.size() ||
                !(seconds >= 0.1 && seconds <= 600.0))
            {
                *pError = "--turn needs a number of seconds from 0.1 to 600" +
                          (value.empty() ? std::string(".") : ", not '" + value + "'.");
                return false;
            }
            // An accepted value is at least 0.1, which leaves 0.0 free to mean that --turn was not
            // given.
            options.dTurnSeconds = seconds;
            ++i;
        }
        else if (arg == "--script" || arg == "--size")
        {
            if (i + 1 >= args.size())
            {
                *pError = arg + (arg == "--script" ? " needs a file." : " needs WIDTHxHEIGHT.");
                return false;
            }
            const std::string value = args[++i];
            if (arg == "--script")
                options.strScript = value;
            else if (!ParseSize(value, &options.nWidth, &options.nHeight))
            {
                *pError =
                    "--size needs WIDTHxHEIGHT in pixels (1 to 16384 each), not '" + value + "'.";
                return false;
            }
        }
        else if (arg.size() > 1 && arg[0] == '-')
        {
            *pError = "unknown option '" + arg + "'; see halvren --help.";
            return false;
        }
        else if (!options.strDocument.empty())
        {
            *pError = "only one document may be given, but '" + options.strDocument + "' and '" +
                      arg + "' were.";
            return false;
        }
        else
            options.strDocument = arg;
    }
    // A trial file given where a document goes (halvren lab.tvl, a common slip) is opened as
    // a file manager would open it.
    if (IsTrialFileName(options.strDocument))
    {
        // The document is about to become the --open file, so a trial file already named by either
        // option conflicts with it. When both were given, the message names --open.
        if (!options.strOpen.empty() || !options.strTrials.empty())
        {
            *pError = "'" + options.strDocument + "' is a trial file, and " +
                      (options.strOpen.empty() ? "--trials" : "--open") +
                      " names another; give one.";
            return false;
        }
        // Done before the tests that follow, so they see "halvren lab.tvl" just as "halvren --open
        // lab.tvl", with no document left.
        options.strOpen = options.strDocument;
        options.strDocument.clear();
    }
    // A trial file given as the document has already been refused beside --trials, so this catches
    // the two options typed together.
    if (!options.strOpen.empty() && !options.strTrials.empty())
    {
        *pError = "--open and --trials both name the trial file to start with; give one.";
        return false;
    }
    if (!options.strScript.empty() && !options.strRender.empty())
    {
        *pError = "--script and --render cannot be combined.";
        return false;
    }
    if (options.bFormatGiven && options.strRender.empty())
    {
        *pError = "--format says how --render writes its screens; give --render DIR.";
        return false;
    }
    if (options.dTurnSeconds > 0.0 && options.strRender.empty())
    {
        *pError = "--turn makes movies of the screens that --render writes; give --render DIR.";
        return false;
    }
    if (options.bNoLog && !options.strData.empty())
    {
        *pError = "--data names where sessions are recorded, and --no-log records none; give one.";
        return false;
    }
    if (options.bParameters && (!options.strScript.empty() || !options.strRender.empty()))
    {
        *pError = "--parameters opens the dialog on the desktop; a script opens it with "
                  "'command 32772'.";
        return false;
    }
    if (!options.strScript.empty() || !options.strRender.empty())
    {
        // Only a typed wx is refused. An empty name means no --backend was given and becomes
        // headless below, whereas without --script or --render it stays empty for the caller to
        // settle.
        if (options.strBackend == "wx")
        {
            *pError = "--script and --render run on the headless backend, not on wx.";
            return false;
        }
        options.strBackend = "headless";
    }
    *pOptions = options;
    return true;
}

// The names, limits and defaults here are not taken from the parser or from HalvrenOptions:
// 1024x768, for one, repeats the starting values of nWidth and nHeight. A change to an option has
// to be made in both places.
std::string HalvrenUsage()
{
    return "Usage: halvren [DOC] [--demo1] [--trials FILE | --open FILE] [--setup FILE]\n"
           "               [--parameters] [--seed N] [--data DIR | --no-log] [--backend NAME]\n"
           "               [--monitor N] [--calibrate] [--examples FILE]\n"
           "       halvren --render DIR [--size WxH] [--trials FILE] [--setup FILE] [--seed N]\n"
           "               [--examples FILE] [--turn SECONDS] [--format png|svg|pdf]\n"
           "       halvren --script FILE [--size WxH] [--trials FILE] [--setup FILE] [--seed N]\n"
           "               [--data DIR | --no-log] [DOC]\n"
           "       halvren --check FILE\n"
           "       halvren --monitors [--backend NAME]\n"
           "       halvren --help | --version\n"
           "\n"
           "Presents 3D shape-recovery examples true to physical size.\n"
           "\n"
           "  DOC             a Halvren document (.hvn); it becomes the window's title\n"
           "  --backend NAME  wx (the desktop, default) or headless (no display)\n"
           "  --demo1         start at the \"DEMO 1\" card, before the trial list's examples\n"
           "  --trials FILE   install this trial file at start, as File > Open does\n"
           "  --open FILE     the same, but a file that cannot be read is reported in a\n"
           "                  message box and the built-in trials are shown (for file managers);\n"
           "                  an examples file (.hvx) is opened as File > Open opens one\n"
           "  --setup FILE    take the screen size and view distance from a setup file (.cfg)\n"
           "  --parameters    open the parameters dialog once the presentation has started\n"
           "  --seed N        seed the random placement of the objects with N\n"
           "  --data DIR      record each session with a subject in DIR (default\n"
           "                  $XDG_DATA_HOME/Halvren/sessions)\n"
           "  --no-log        record no sessions\n"
           "  --monitors      list the monitors: number, name, pixels, position, the size\n"
           "                  each reports (a hint, often wrong) and which is primary\n"
           "  --monitor N     present full screen on monitor N (default the primary one)\n"
           "  --calibrate     start on the calibration screen (F2): rulers and a card\n"
           "                  outline drawn true to the set-up, to check it against\n"
           "  --examples FILE show the real-object examples of an examples file (.hvx)\n"
           "                  in place of the built-in ones\n"
           "  --check FILE    read a trial file (or an examples file, .hvx) and report how\n"
           "                  many trials (examples) it holds\n"
           "  --render DIR    without a display, write every screen from \"DEMO 1\" on as PNG\n"
           "  --format F      with --render, write the screens as png (default), or as vector\n"
           "                  figures, svg or pdf, hidden lines removed, titles as text\n"
           "  --turn SECONDS  with --render, also NAME.mp4 beside each NAME.png: the screen\n"
           "                  for SECONDS with its objects turning as after Enter (H.264, 30 fps)\n"
           "  --script FILE   without a display, play FILE's events and snapshots (see README)\n"
           "  --size WxH      the headless screen and client size (default 1024x768)\n"
           "  --help          show this help\n"
           "  --version       show the version\n"
           "\n"
           "Keys: Enter turns both objects, Pause stops them, I and C switch the image\n"
           "pane's layers, S restores the start picture, Esc quits; the right mouse\n"
           "button steps on, a left drag turns one object. F1 or ? shows the keys, F2 the\n"
           "calibration screen, F12 saves the screen as a PNG in $XDG_PICTURES_DIR/Halvren.\n";
}
