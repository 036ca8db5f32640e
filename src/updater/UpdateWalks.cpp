#include "UpdateWalks.h"

#include "FileOps.h"

#include <QDir>
#include <QFileInfo>

namespace UpdateWalks {

namespace {

QFileInfoList EntriesOf(const QString& folder)
{
    // Hidden and system entries count like any other, as they do for the Windows listing.
    return QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

bool IsRealFolder(const QFileInfo& info)
{
    return info.isDir() && !info.isSymLink();
}

} // namespace

void Replace(const QString& source, const QString& target, FileOps& ops,
             const QSet<QString>& takePermissions)
{
    for (const QFileInfo& entry : EntriesOf(source)) {
        const QString name = entry.fileName();
        if (name == QStringLiteral("Thumbs.db"))
            continue;
        const QString sourcePath = source + u'/' + name;
        const QString targetPath = target + u'/' + name;
        if (IsRealFolder(entry)) {
            ops.MakeFolder(targetPath);
            Replace(sourcePath, targetPath, ops, takePermissions);
            continue;
        }
        // Databases in the program folder belong to the user, whatever the package carries.
        if (sourcePath.endsWith(QStringLiteral(".db")))
            continue;
        if (takePermissions.contains(sourcePath))
            ops.TakePermissions(sourcePath, targetPath);
        // In one step, so that an updater stopped at any moment never leaves a program file
        // missing.
        if (ops.ReplaceFile(sourcePath, targetPath))
            continue;
        // Something that cannot be replaced (a file in use) can still be renamed out of the way;
        // the next start deletes the renamed file.
        const QString parked = targetPath + QStringLiteral(".utmp");
        ops.RemoveFile(parked);
        ops.Rename(targetPath, parked);
        ops.MoveFile(sourcePath, targetPath);
    }
}

void Delete(const QString& folder, const QString& pattern, FileOps& ops)
{
    for (const QFileInfo& entry : EntriesOf(folder)) {
        const QString path = folder + u'/' + entry.fileName();
        if (IsRealFolder(entry))
            Delete(path, pattern, ops);
        else if (pattern.isEmpty() || entry.fileName().contains(pattern))
            ops.RemoveFile(path);
    }
    if (pattern.isEmpty())
        ops.RemoveFolder(folder);
}

} // namespace UpdateWalks
