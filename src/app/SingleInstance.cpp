#include "SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

QString SingleInstance::DefaultLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("QRVNassistant.lock"));
}

SingleInstance::SingleInstance(const QString& lockPath)
    : m_lock(lockPath)
{
    // Age never makes a lock stale: only a holder that is no longer running does.
    m_lock.setStaleLockTime(0);
}

bool SingleInstance::TryAcquire()
{
    return m_lock.isLocked() || m_lock.tryLock(0);
}
