#pragma once

// A folder on a file system that a test can fill up or make read-only, to meet the faults a user
// meets on the real code. Where the process may mount (root with the capability), the folder is a
// small tmpfs of its own, which fills up and goes read-only like a real disk. Elsewhere a full
// disk is the process's file size limit (RLIMIT_FSIZE: a write beyond it fails as on a full disk)
// and a read-only folder is its permission bits, which hold for every user but root.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

class TestDisk {
public:
    explicit TestDisk(qint64 sizeBytes = 4 << 20)
        : m_size(sizeBytes)
    {
        if (!m_dir.isValid())
            return;
        m_path = m_dir.path() + QStringLiteral("/disk");
        QDir().mkpath(m_path);
        if (qEnvironmentVariableIsEmpty("QRVN_TEST_NO_MOUNT"))
            m_mounted =
                ::mount("tmpfs", Native(m_path), "tmpfs", 0, Options(false).constData()) == 0;
    }

    ~TestDisk()
    {
        Unfill();
        if (m_mounted)
            ::umount2(Native(m_path), MNT_DETACH);
        else
            MakeWritable();
    }

    TestDisk(const TestDisk&) = delete;
    TestDisk& operator=(const TestDisk&) = delete;

    bool IsValid() const { return m_dir.isValid() && QDir(m_path).exists(); }
    bool IsMounted() const { return m_mounted; }
    QString Path() const { return m_path; }
    QString FilePath(const QString& name) const { return m_path + u'/' + name; }

    // From now on only about leftBytes more can be written (whole pages on a tmpfs; per file
    // with the size limit).
    bool Fill(qint64 leftBytes = 0)
    {
        if (!m_mounted) {
            std::signal(SIGXFSZ, SIG_IGN); // a write beyond the limit fails instead of ending us
            ::getrlimit(RLIMIT_FSIZE, &m_savedLimit);
            rlimit limit = m_savedLimit;
            limit.rlim_cur = rlim_t(leftBytes);
            m_limited = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
            return m_limited;
        }
        QFile filler(FilePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            return false;
        const QByteArray block(64 * 1024, 'f');
        while (filler.write(block) == block.size()) {
        }
        const QByteArray page(4096, 'f');
        while (filler.write(page) == page.size()) {
        }
        filler.close();
        // Give back whole pages until the room asked for is free.
        const qint64 pages = (leftBytes + 4095) / 4096;
        return filler.resize(std::max<qint64>(0, filler.size() - pages * 4096));
    }

    void Unfill()
    {
        if (m_limited) {
            ::setrlimit(RLIMIT_FSIZE, &m_savedLimit);
            m_limited = false;
        }
        if (m_mounted)
            QFile::remove(FilePath(QStringLiteral(".filler")));
    }

    // The whole disk read-only; false where that cannot hold (root without a mount of its own).
    bool MakeReadOnly()
    {
        if (m_mounted)
            return ::mount(nullptr, Native(m_path), nullptr, MS_REMOUNT | MS_RDONLY,
                           Options(true).constData()) == 0;
        if (::geteuid() == 0)
            return false;
        SetModes(m_path, true);
        return true;
    }

    void MakeWritable()
    {
        if (m_mounted)
            ::mount(nullptr, Native(m_path), nullptr, MS_REMOUNT, Options(false).constData());
        else
            SetModes(m_path, false);
    }

private:
    static const char* Native(const QString& path)
    {
        static thread_local QByteArray bytes;
        bytes = QFile::encodeName(path);
        return bytes.constData();
    }

    QByteArray Options(bool readOnly) const
    {
        return "size=" + QByteArray::number(m_size) + (readOnly ? ",ro" : "");
    }

    static void SetModes(const QString& folder, bool readOnly)
    {
        QDir dir(folder);
        for (const QString& name :
             dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            const QString path = dir.filePath(name);
            if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
                SetModes(path, readOnly);
            else
                ::chmod(QFile::encodeName(path).constData(), readOnly ? 0444 : 0644);
        }
        ::chmod(QFile::encodeName(folder).constData(), readOnly ? 0555 : 0755);
    }

    QTemporaryDir m_dir;
    QString m_path;
    qint64 m_size;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_savedLimit{};
};
