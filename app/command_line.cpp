#include "app/command_line.h"

#include <algorithm>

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
    for (const std::string& name : BackendNames())
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}
} // namespace

bool ParseHalvrenCommandLine(const std::vector<std::string>& args, HalvrenOptions* pOptions,
                             std::string* pError)
{
    HalvrenOptions options;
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
            options.strBackend = args[++i];
            const auto& names = BackendNames();
            if (std::find(names.begin(), names.end(), options.strBackend) == names.end())
            {
                *pError = "unknown backend '" + options.strBackend + "'; the backends are " +
                          JoinNames() + ".";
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
            *pError = "only one document may be given, but '" + options.strDocument +
                      "' and '" + arg + "' were.";
            return false;
        }
        else
            options.strDocument = arg;
    }
    *pOptions = options;
    return true;
}

std::string HalvrenUsage()
{
    return "Usage: halvren [DOC] [--backend NAME]\n"
           "       halvren --help | --version\n"
           "\n"
           "Presents 3D shape-recovery examples true to physical size.\n"
           "\n"
           "  DOC             a Halvren document (.hvn); it becomes the window's title\n"
           "  --backend NAME  wx (the desktop, default) or headless (no display)\n"
           "  --help          show this help\n"
           "  --version       show the version\n"
           "\n"
           "Keys: Enter turns both objects, Pause stops them, I and C switch the image\n"
           "pane's layers, S restores the start picture, Esc quits; the right mouse\n"
           "button steps on, a left drag turns one object.\n";
}
