// Running the real program from a test: a scratch folder, and the binary started without a shell
// with its output captured, an environment and limits of the test's choosing, and a deadline, so
// that a run that hangs fails the test instead of stalling it.
#pragma once

#include "platform/headless/png_writer.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace cli
{

inline std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder of its own under /tmp, removed with everything in it (permissions restored first).
class TempDir
{
public:
    TempDir()
    {
        char dir[] = "/tmp/halvren-test-XXXXXX";
        m_path = mkdtemp(dir) ? dir : "";
    }
    ~TempDir()
    {
        if (!m_path.empty())
            std::system(
                ("chmod -R u+rwx '" + m_path + "' 2>/dev/null; rm -rf '" + m_path + "'").c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string Write(const std::string& name, const std::string& contents) const
    {
        const std::string path = m_path + "/" + name;
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    // Every name in the folder (or in one of its subfolders), hidden ones included, so that a
    // temporary file left behind cannot hide behind a leading '.'.
    std::set<std::string> Files(const std::string& sub = std::string()) const
    {
        std::set<std::string> names;
        if (DIR* d = opendir((m_path + sub).c_str()))
        {
            while (dirent* e = readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    names.insert(e->d_name);
            closedir(d);
        }
        return names;
    }

private:
    std::string m_path;
};

struct RunResult
{
    int nExit = -1; // the exit code, 128 + the signal, or -1 when the deadline passed
    bool bTimedOut = false;
    std::string strOut;
    std::string strErr;
    long nMaxRssKb = 0; // the largest resident memory the program had, in KiB
};

struct RunOptions
{
    std::vector<std::pair<std::string, std::string>> env; // set in the program's environment
    std::function<void()> beforeExec; // runs in the child just before the program starts
    int nDeadlineSeconds = 60;
    std::string strProgram = HALVREN_BINARY; // another copy of the program, if the test makes one
};

// Runs the program with 'args' (no shell, no DISPLAY, standard input from /dev/null), capturing
// standard output and error.
inline RunResult RunHalvren(const std::vector<std::string>& args, const RunOptions& options)
{
    // Everything the child needs is made before fork(): in a process with other threads, only
    // async-signal-safe calls are sure to work between fork() and exec().
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(options.strProgram.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e)
    {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool bReplaced = name == "DISPLAY";
        for (const auto& [n, v] : options.env)
            bReplaced |= n == name;
        if (!bReplaced)
            envText.push_back(entry);
    }
    for (const auto& [name, value] : options.env)
        envText.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : envText)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int out[2];
    int err[2];
    // A run that could not be started reports exit -1, never a success.
    if (pipe2(out, O_CLOEXEC) != 0)
        return RunResult();
    if (pipe2(err, O_CLOEXEC) != 0)
    {
        close(out[0]);
        close(out[1]);
        return RunResult();
    }
    const pid_t pid = fork();
    if (pid < 0)
    {
        for (int fd : {out[0], out[1], err[0], err[1]})
            close(fd);
        return RunResult();
    }
    if (pid == 0)
    {
        dup2(out[1], 1);
        dup2(err[1], 2);
        const int devNull = open("/dev/null", O_RDONLY);
        if (devNull >= 0)
            dup2(devNull, 0);
        if (options.beforeExec)
            options.beforeExec();
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    RunResult r;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options.nDeadlineSeconds);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.strOut, &r.strErr};
    int nOpen = 2;
    while (nOpen > 0)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
        {
            r.bTimedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 2, static_cast<int>(left)) < 0)
            continue;
        for (int i = 0; i < 2; ++i)
        {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0)
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            else
            {
                close(fds[i].fd);
                fds[i].fd = -1;
                --nOpen;
            }
        }
    }
    for (const pollfd& fd : fds)
        if (fd.fd >= 0)
            close(fd.fd);
    int status = 0;
    rusage usage{};
    const bool bReaped = wait4(pid, &status, 0, &usage) == pid;
    r.nMaxRssKb = usage.ru_maxrss;
    if (r.bTimedOut || !bReaped)
        r.nExit = -1;
    else
        r.nExit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

// The program run from inside the scratch folder, so that what it writes to a relative path
// lands there.
inline RunResult RunHalvren(const std::vector<std::string>& args, const TempDir& scratch)
{
    RunOptions options;
    const std::string dir = scratch.Path();
    options.beforeExec = [dir]()
    {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
    };
    return RunHalvren(args, options);
}

// The text a snapshot holds under 'key', or "(missing)".
inline std::string TextOf(const PngText& text, const std::string& key)
{
    for (const auto& [k, v] : text)
        if (k == key)
            return v;
    return "(missing)";
}

// The same, read from the PNG file at 'path'; why there is none when it cannot be read.
inline std::string TextOfPng(const std::string& path, const std::string& key)
{
    HeadlessFrame frame;
    PngText text;
    std::string error;
    if (!ReadPng(path, &frame, &text, &error))
        return "(no picture: " + error + ")";
    return TextOf(text, key);
}

} // namespace cli
