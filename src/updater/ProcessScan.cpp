#include "ProcessScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ProcessScan {

bool IsRunning(const QString& fileName)
{
#ifdef Q_OS_LINUX
    // Every process lists its executable as /proc/<pid>/exe; processes of other users cannot be
    // read and are passed over, as are those that end while the list is walked.
    static const QString deletedSuffix = QStringLiteral(" (deleted)");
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
        if (QFileInfo(exe).fileName() == fileName)
            return true;
    }
    return false;
#else
    // Other systems need their own process listing (Toolhelp on Windows).
    Q_UNUSED(fileName);
    return false;
#endif
}

} // namespace ProcessScan
