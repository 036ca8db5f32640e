#include "ProcessScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ProcessScan {

bool IsRunning(const QString& executablePath)
{
#ifdef Q_OS_LINUX
    // Every process lists its executable as /proc/<pid>/exe; processes of other users cannot be
    // read and are passed over, as are those that end while the list is walked. A program whose
    // file was replaced while it ran shows its old path with " (deleted)".
    static const QString deletedSuffix = QStringLiteral(" (deleted)");
    const QFileInfo wanted(executablePath);
    QString path = wanted.canonicalFilePath();
    if (path.isEmpty()) { // the file is gone; a copy started from it may still run
        const QString folder = QFileInfo(wanted.absolutePath()).canonicalFilePath();
        if (folder.isEmpty())
            return false;
        path = folder + u'/' + wanted.fileName();
    }
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : pids) {
        bool numeric = false;
        pid.toUInt(&numeric);
        if (!numeric)
            continue;
        QString exe = QFile::symLinkTarget(QStringLiteral("/proc/") + pid + QStringLiteral("/exe"));
        if (exe.isEmpty())
            continue;
        if (exe.endsWith(deletedSuffix))
            exe.chop(deletedSuffix.size());
        if (exe == path)
            return true;
    }
    return false;
#else
    // Other systems need their own process listing (Toolhelp on Windows).
    Q_UNUSED(executablePath);
    return false;
#endif
}

} // namespace ProcessScan
