#pragma once

#include <QImage>
#include <QString>

// Loading of skin images. The skin folder is the "skin" folder beside the program unless the
// application sets another one at start-up. A missing or unreadable file gives a null image,
// which every drawing helper treats as "draw nothing, size 0".
namespace SkinImage {

QString Folder();
void SetFolder(const QString& folder);

// Full path of a skin file; both separators are accepted, as paths are written with either.
QString PathOf(const QString& fileName);

// Loads a path as given (from PathOf or a formatted "%s\name.png" path).
QImage Load(const QString& path);

// Shorthand for Load(PathOf(fileName)).
QImage LoadNamed(const QString& fileName);

} // namespace SkinImage
