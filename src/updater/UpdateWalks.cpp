#include "UpdateWalks.h"

#include "FileOps.h"
#include "FileSteps.h"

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

// The updater's file steps, as the replacement rule takes them.
class StepsOfOps : public platform::FileSteps {
public:
    explicit StepsOfOps(FileOps& ops)
        : m_ops(ops)
    {
    }
    bool Replace(const std::string& source, const std::string& target) override
    {
        return m_ops.ReplaceFile(QString::fromStdString(source), QString::fromStdString(target));
    }
    bool Remove(const std::string& path) override
    {
        return m_ops.RemoveFile(QString::fromStdString(path));
    }
    bool Rename(const std::string& path, const std::string& newPath) override
    {
        return m_ops.Rename(QString::fromStdString(path), QString::fromStdString(newPath));
    }
    bool Move(const std::string& source, const std::string& target) override
    {
        return m_ops.MoveFile(QString::fromStdString(source), QString::fromStdString(target));
    }

private:
    FileOps& m_ops;
};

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
        StepsOfOps steps(ops);
        platform::ReplaceInUse(sourcePath.toStdString(), targetPath.toStdString(), steps);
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
