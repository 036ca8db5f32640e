#include "InstallKind.h"

#include <QDir>
#include <QFileInfo>

InstallKind InstallKind::Detect(const QString& programFolder)
{
    if (programFolder.isEmpty())
        return {};
    const QFileInfo folder(programFolder);
    // isWritable asks the system (access()), so a read-only mount counts and root's rights too.
    if (QFileInfo::exists(QDir(programFolder).filePath(kMarkerName)) || !folder.isWritable())
        return InstallKind(Kind::SystemPackage);
    return {};
}

std::string InstallKind::RequestParameter() const
{
    return m_kind == Kind::SystemPackage ? "&package=deb" : std::string();
}
