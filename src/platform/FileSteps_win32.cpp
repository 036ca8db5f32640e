#include "FileSteps.h"

#include "Win32Text.h"

namespace platform {

namespace {

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

} // namespace

bool FileSteps::Replace(const std::string& source, const std::string& target)
{
    // Refused with "access denied" while target runs: a program's image cannot be overwritten.
    const std::wstring to = win32::WidePath(target);
    return !IsFolder(to) &&
           MoveFileExW(win32::WidePath(source).c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH);
}

bool FileSteps::Remove(const std::string& path)
{
    return DeleteFileW(win32::WidePath(path).c_str());
}

bool FileSteps::Rename(const std::string& path, const std::string& newPath)
{
    // Without MOVEFILE_REPLACE_EXISTING an existing newPath makes it fail.
    return MoveFileExW(win32::WidePath(path).c_str(), win32::WidePath(newPath).c_str(), 0);
}

bool FileSteps::Move(const std::string& source, const std::string& target)
{
    return MoveFileExW(win32::WidePath(source).c_str(), win32::WidePath(target).c_str(),
                       MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH);
}

} // namespace platform
