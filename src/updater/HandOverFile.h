#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

// Reading the file in which the main program records the downloaded packages.
namespace HandOverFile {

// The package paths, one per LF-ended line, up to the first empty line; a CR before the LF stays
// part of the path. Lines of any length are taken whole.
QStringList ParsePackagePaths(QByteArrayView content);

// nullopt when the file cannot be opened for reading.
std::optional<QStringList> ReadPackagePaths(const QString& path);

} // namespace HandOverFile
