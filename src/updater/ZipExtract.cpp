#include "ZipExtract.h"

#include "Gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <zip.h>

#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

struct Entry {
    zip_uint64_t index;
    QString relativePath; // forward slashes, no empty components
    bool isFolder;
};

// The entry's path below the destination, or an empty string when the name is unusable or
// would escape the destination.
QString SafeRelativePath(const QString& rawName)
{
    // Archives made on Windows may use back-slashes.
    const QString name = QString(rawName).replace(u'\\', u'/');
    if (name.isEmpty() || name.startsWith(u'/'))
        return {};
    if (name.size() >= 2 && name[1] == u':') // "C:..." is absolute or drive-relative on Windows
        return {};
    QStringList parts;
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QStringLiteral(".."))
            return {};
        if (part != QStringLiteral("."))
            parts.append(part);
    }
    return parts.join(u'/');
}

// Names are UTF-8 in archives made by current tools; archives made on a Chinese Windows system
// carry them in its code page.
QString EntryName(const char* raw)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString name = utf8.decode(QByteArrayView(raw));
    return utf8.hasError() ? Gbk::Decode(QByteArrayView(raw)) : name;
}

bool WriteEntry(zip_t* archive, const Entry& entry, const QString& target)
{
    ZipFilePtr source(zip_fopen_index(archive, entry.index, 0));
    if (!source)
        return false;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_fread(source.get(), buffer, sizeof buffer);
        if (got < 0) // includes a checksum mismatch at the end of the entry
            return false;
        if (got == 0)
            break;
        if (out.write(buffer, got) != got)
            return false;
    }
    // Keep the permission bits an archive made on Unix carries, so programs stay executable.
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, entry.index, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX) {
        const mode_t mode = (attributes >> 16) & 0777;
        if (mode != 0) {
            QFileDevice::Permissions permissions;
            const std::pair<mode_t, QFileDevice::Permission> bits[] = {
                {S_IRUSR, QFileDevice::ReadOwner},  {S_IWUSR, QFileDevice::WriteOwner},
                {S_IXUSR, QFileDevice::ExeOwner},   {S_IRGRP, QFileDevice::ReadGroup},
                {S_IWGRP, QFileDevice::WriteGroup}, {S_IXGRP, QFileDevice::ExeGroup},
                {S_IROTH, QFileDevice::ReadOther},  {S_IWOTH, QFileDevice::WriteOther},
                {S_IXOTH, QFileDevice::ExeOther}};
            for (const auto& [bit, permission] : bits) {
                if (mode & bit)
                    permissions |= permission;
            }
            out.setPermissions(permissions);
        }
    }
    return out.flush();
}

} // namespace

int ZWZipExtract(const QString& package, const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return 0;
    int error = 0;
    ZipPtr archive(
        zip_open(QFile::encodeName(package).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive)
        return 0;

    // Every name is checked before the first byte is written.
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0)
        return 0;
    std::vector<Entry> entries;
    entries.reserve(std::size_t(count));
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        const char* rawName = zip_get_name(archive.get(), i, ZIP_FL_ENC_RAW);
        if (!rawName)
            return 0;
        const QString name = EntryName(rawName);
        const QString relative = SafeRelativePath(name);
        const bool isFolder = name.endsWith(u'/') || name.endsWith(u'\\');
        if (relative.isEmpty()) {
            if (isFolder && SafeRelativePath(name + u'x') == QStringLiteral("x"))
                continue; // "./" and similar name the destination itself
            return 0;
        }
        entries.push_back({i, relative, isFolder});
    }

    const QString root = QDir::fromNativeSeparators(folder);
    QDir rootDir(root);
    for (const Entry& entry : entries) {
        const QString target = root + u'/' + entry.relativePath;
        if (entry.isFolder) {
            if (!rootDir.mkpath(entry.relativePath))
                return 0;
            continue;
        }
        const qsizetype slash = entry.relativePath.lastIndexOf(u'/');
        if (slash > 0 && !rootDir.mkpath(entry.relativePath.left(slash)))
            return 0;
        if (!WriteEntry(archive.get(), entry, target))
            return 0;
    }
    return 1;
}
