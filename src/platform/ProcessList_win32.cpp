#include "ProcessList.h"

#include "Win32Handle.h"
#include "Win32Text.h"

#include <tlhelp32.h>

#include <vector>

namespace platform {

namespace {

using win32::Win32Handle;

// The full path as the system names the file, long names rather than 8.3 ones.
std::wstring FullPath(const std::wstring& path)
{
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return path;
    std::wstring full(size, L'\0');
    size = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    full.resize(size);
    const DWORD longSize = GetLongPathNameW(full.c_str(), nullptr, 0);
    if (longSize == 0) // the file is gone; a copy started from it may still run
        return full;
    std::wstring longPath(longSize, L'\0');
    longPath.resize(GetLongPathNameW(full.c_str(), longPath.data(), longSize));
    return longPath;
}

std::wstring ImageName(DWORD processId)
{
    // The limited right is what a process of the same user always grants.
    const Win32Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process.IsValid())
        return {};
    std::vector<wchar_t> buffer(32768);
    DWORD size = static_cast<DWORD>(buffer.size());
    if (!QueryFullProcessImageNameW(process.Get(), 0, buffer.data(), &size))
        return {};
    return std::wstring(buffer.data(), size);
}

bool SamePath(const std::wstring& a, const std::wstring& b)
{
    // NTFS names are compared without letter case, and so are they here.
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

} // namespace

bool IsExecutableRunning(const std::string& path)
{
    const std::wstring wanted = FullPath(win32::WidePath(path));
    const Win32Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.IsValid())
        return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
         more = Process32NextW(snapshot.Get(), &entry)) {
        // Processes of other users, and those that ended since the snapshot, give no name.
        const std::wstring image = ImageName(entry.th32ProcessID);
        if (!image.empty() && SamePath(image, wanted))
            return true;
    }
    return false;
}

std::string OwnExecutablePath()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD size =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (size == 0)
            return {};
        if (size < buffer.size())
            return win32::Narrow(buffer.data(), size);
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace platform
