#include "DetachedProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// After fork only async-signal-safe calls: report errno through the pipe and leave.
[[noreturn]] void ReportAndExit(int pipeFd)
{
    const int code = errno;
    [[maybe_unused]] const ssize_t written = ::write(pipeFd, &code, sizeof code);
    ::_exit(127);
}

} // namespace

bool StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& workingFolder)
{
    // Everything the child needs is built before the fork.
    std::vector<std::string> parts{program};
    parts.insert(parts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& part : parts)
        argv.push_back(part.data());
    argv.push_back(nullptr);

    // The grandchild reports a failed exec through this pipe, which a successful one closes.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        // A session of its own, and a second fork, so that the program is nobody's child here
        // and keeps running when the starter's session ends.
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild < 0)
            ReportAndExit(report[1]);
        if (grandchild > 0)
            ::_exit(0);
        ::signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0)
            ReportAndExit(report[1]);
        ::execv(argv[0], argv.data());
        ReportAndExit(report[1]);
    }

    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int code = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &code, sizeof code);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    return got == 0;
}

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

} // namespace platform
