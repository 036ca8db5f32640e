#pragma once

// A device node of the kernel's memory driver (null, zero or full) in a folder of the test's own,
// so that no test ever writes to the machine's /dev. Making one needs root (CAP_MKNOD) and a file
// system that honours device nodes: where the temporary folder is mounted "nodev", a small tmpfs
// of its own is mounted there first. IsValid() says whether the node works; a test skips
// otherwise.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

class TestDevice {
public:
    // Minor numbers of the memory driver (major 1).
    enum class Kind { Null = 3, Zero = 5, Full = 7 };

    explicit TestDevice(Kind kind, const QString& name = QStringLiteral("device"))
    {
        if (!m_dir.isValid())
            return;
        m_path = m_dir.filePath(name);
        if (Make(kind))
            return;
        // The temporary folder's file system may refuse devices: try a tmpfs of our own.
        QFile::remove(m_path);
        const QByteArray folder = QFile::encodeName(m_dir.path());
        m_mounted = ::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=64k") == 0;
        if (!m_mounted || !Make(kind))
            m_path.clear();
    }

    ~TestDevice()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }

    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    bool IsValid() const { return !m_path.isEmpty(); }
    QString Path() const { return m_path; }
    QString Folder() const { return m_dir.path(); }
    static const char* SkipReason()
    {
        return "a private device node needs root and a file system that allows devices";
    }

    // True when the node at path is still a character device (nothing replaced it).
    static bool IsDevice(const QString& path)
    {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
    }

private:
    bool Make(Kind kind) const
    {
        const QByteArray node = QFile::encodeName(m_path);
        if (::mknod(node.constData(), S_IFCHR | 0666, makedev(1, unsigned(kind))) != 0)
            return false;
        const int fd = ::open(node.constData(), O_RDWR);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }

    QTemporaryDir m_dir;
    QString m_path;
    bool m_mounted = false;
};
