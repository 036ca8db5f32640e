#pragma once

#include <QFile>
#include <QString>

#include <filesystem>

// A path for the file system as it stands. Qt's own file functions would take a path that starts
// with ':' for a resource; the updater's file operations go through std::filesystem instead.
inline std::filesystem::path NativePath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}
