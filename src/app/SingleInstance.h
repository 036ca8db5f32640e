#pragma once

#include <QLockFile>
#include <QString>

// One running copy per user. The lock lives in the user's runtime folder, so it is found
// whatever the running copy's caption says (it changes at sign-in), and a copy that crashed
// leaves no lock that keeps the next start out.
class SingleInstance {
public:
    static inline const QString kAlreadyRunningMessage =
        QStringLiteral("Quorvane已经打开，请不要重复运行！");

    static QString DefaultLockPath();

    explicit SingleInstance(const QString& lockPath = DefaultLockPath());

    // True when this process now holds the lock; false when another copy does.
    bool TryAcquire();

private:
    QLockFile m_lock;
};
