// Replays inputs through a reader's contract without libFuzzer, for the normal test suite:
//
//   halvren_fuzz_replay trial_file|setup_file|examples_file PATH...
//
// Each PATH is a file, or a folder whose files (not its subfolders) are all replayed. A broken
// promise ends the run with abort() and the reason on standard error; otherwise the number of
// inputs replayed is printed. A PATH that cannot be read, or no input at all, is an error too,
// so that a moved folder cannot make the test pass by replaying nothing.
#include "contracts.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
bool ReadAll(const std::string& path, std::string* pBytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    pBytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The regular files named by 'path', sorted so that a run is the same every time.
bool Inputs(const std::string& path, std::vector<std::string>* pFiles)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    if (S_ISREG(st.st_mode))
    {
        pFiles->push_back(path);
        return true;
    }
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return false;
    std::vector<std::string> found;
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        const std::string full = path + "/" + name;
        // README files describe a folder's inputs; they are not inputs themselves.
        if (name[0] == '.' || name.rfind("README", 0) == 0)
            continue;
        if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            found.push_back(full);
    }
    closedir(dir);
    std::sort(found.begin(), found.end());
    pFiles->insert(pFiles->end(), found.begin(), found.end());
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    using Contract = void (*)(const std::uint8_t* data, std::size_t size);
    const struct
    {
        const char* name;
        Contract check;
    } contracts[] = {{"trial_file", CheckTrialFileContract},
                     {"setup_file", CheckSetupFileContract},
                     {"examples_file", CheckExamplesFileContract}};
    Contract check = nullptr;
    for (const auto& c : contracts)
        if (argc >= 3 && std::strcmp(argv[1], c.name) == 0)
            check = c.check;
    if (!check)
    {
        std::fprintf(stderr,
                     "usage: halvren_fuzz_replay trial_file|setup_file|examples_file PATH...\n");
        return 2;
    }
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i)
    {
        if (!Inputs(argv[i], &files))
        {
            std::fprintf(stderr, "halvren_fuzz_replay: cannot read %s\n", argv[i]);
            return 1;
        }
    }
    if (files.empty())
    {
        std::fprintf(stderr, "halvren_fuzz_replay: no inputs\n");
        return 1;
    }
    for (const std::string& file : files)
    {
        std::string bytes;
        if (!ReadAll(file, &bytes))
        {
            std::fprintf(stderr, "halvren_fuzz_replay: cannot read %s\n", file.c_str());
            return 1;
        }
        std::fprintf(stderr, "%s\n", file.c_str()); // the input a broken promise belongs to
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        check(data, bytes.size());
    }
    std::printf("%zu inputs replayed, every promise kept\n", files.size());
    return 0;
}
