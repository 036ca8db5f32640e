#include "SkinImage.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// The skin folder belongs to the application's folder table; this is its only copy here.
QString& FolderSlot()
{
    static QString folder;
    return folder;
}

QString Normalised(QString path)
{
#ifndef Q_OS_WIN
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
#endif
    return path;
}

} // namespace

namespace SkinImage {

QString Folder()
{
    if (FolderSlot().isEmpty())
        return QCoreApplication::applicationDirPath() + QStringLiteral("/skin");
    return FolderSlot();
}

void SetFolder(const QString& folder)
{
    FolderSlot() = folder;
}

QString PathOf(const QString& fileName)
{
    return Folder() + QLatin1Char('/') + fileName;
}

QImage Load(const QString& path)
{
    QImage img;
    if (!path.isEmpty() && !img.load(Normalised(path)))
        return QImage();
    return img;
}

QImage LoadNamed(const QString& fileName)
{
    return Load(PathOf(fileName));
}

} // namespace SkinImage
