#pragma once

#include <QString>

#include <filesystem>

// A path for the file system as it stands. Qt's own file functions would take a path that starts
// with ':' for a resource; the updater's file operations go through std::filesystem instead.
// From UTF-8, which std::filesystem turns into the system's own form.
inline std::filesystem::path NativePath(const QString& path)
{
    const QByteArray utf8 = path.toUtf8();
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
