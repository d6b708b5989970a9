/*
 * Finds the media module at most once per process and gives each later caller the same answer,
 * success or failure. A linked-in entry point wins; otherwise two paths built from the running
 * executable's folder are tried in order. The outcome, a module pointer or an error text, stays in
 * a static, so a load that ended in an error is not tried again.
 */
#include "platform/media_loader.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <mutex>

// Defined only where the module's parts are linked into the program.
extern "C" const media::Module* HalvrenMediaModule() __attribute__((weak));

namespace
{
constexpr const char* MODULE_NAME = "halvren-media.so";

// The folder of the running program, from the kernel (not from argv[0] or the environment).
std::string ProgramFolder()
{
    char path[PATH_MAX];
    // readlink writes no terminating null, so the string below is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return std::string();
    const std::string exe(path, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    // The slash is kept so a file name can be appended directly: "/opt/x/app" gives "/opt/x/".
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

struct Loaded
{
    const media::Module* pModule = nullptr;
    std::string strError;
};

Loaded Load()
{
    Loaded result;
    // An undefined weak symbol has a null address, so this tests that the function exists before
    // calling it.
    if (HalvrenMediaModule)
    {
        result.pModule = HalvrenMediaModule();
        return result;
    }
    const std::string folder = ProgramFolder();
    if (folder.empty())
    {
        result.strError = "the program's own folder is unknown, so " + std::string(MODULE_NAME) +
                          " cannot be found";
        return result;
    }
    // Beside the program (a build tree), then where installation puts it.
    const std::string candidates[] = {folder + MODULE_NAME,
                                      folder + HALVREN_MEDIA_FROM_BIN "/" + MODULE_NAME};
    std::string tried;
    for (const std::string& candidate : candidates)
    {
        // Only an absent file moves the search on; one that exists but fails to load or has the
        // wrong version ends it with its own error.
        if (access(candidate.c_str(), F_OK) != 0)
        {
            tried += (tried.empty() ? "" : " or ") + candidate;
            continue;
        }
        // Never unloaded: objects it made may live until the program ends.
        void* pHandle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!pHandle)
        {
            const char* pszError = dlerror();
            result.strError = "cannot load " + candidate + ": " +
                              (pszError ? std::string(pszError) : std::string("unknown error"));
            return result;
        }
        using Entry = const media::Module* (*)();
        const auto entry = reinterpret_cast<Entry>(dlsym(pHandle, "HalvrenMediaModule"));
        const media::Module* pModule = entry ? entry() : nullptr;
        if (!pModule || pModule->nVersion != media::MODULE_VERSION)
        {
            result.strError = candidate + " is from another version of the program";
            return result;
        }
        result.pModule = pModule;
        return result;
    }
    result.strError = "the program's media module is missing (looked for " + tried + ")";
    return result;
}
} // namespace

const media::Module* MediaModule(std::string* pError)
{
    static std::once_flag once;
    static Loaded loaded;
    // Concurrent first callers wait here until Load has finished, so the read below sees a
    // complete result.
    std::call_once(once, [] { loaded = Load(); });
    if (!loaded.pModule && pError)
        *pError = loaded.strError;
    return loaded.pModule;
}
