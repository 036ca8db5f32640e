#include "DetachedProcess.h"

#include "Win32Handle.h"
#include "Win32Text.h"
#include "WindowsCommandLine.h"

#include <shellapi.h>

namespace platform {

bool StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& workingFolder)
{
    const std::wstring application = win32::WidePath(program);
    // CreateProcessW may write into the command line, so it gets a copy of its own.
    std::wstring commandLine =
        win32::Widen(WindowsCommandLine(win32::Narrow(application), arguments));
    const std::wstring folder = win32::WidePath(workingFolder);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // No handles inherited, and a process group of its own, so that a Ctrl+C meant for the
    // starter's console does not reach it.
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &started))
        return false;
    // Nobody waits on it.
    const win32::Win32Handle process(started.hProcess);
    const win32::Win32Handle thread(started.hThread);
    return true;
}

std::vector<std::string> ProgramArguments(int, char**)
{
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* parts = CommandLineToArgvW(GetCommandLineW(), &count);
    if (parts == nullptr)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(win32::Narrow(parts[i], wcslen(parts[i])));
    LocalFree(parts);
    return arguments;
}

} // namespace platform
