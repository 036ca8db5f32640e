#include "ZipExtract.h"

#include "Gbk.h"
#include "NativePath.h"

#include <QFile>
#include <QStringDecoder>

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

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
    QStringList parts;
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
        // "C:x" is absolute or drive-relative and "a:b" a stream on Windows; no package made for
        // that system can carry a ':' in a name.
        if (part == QStringLiteral("..") || part.contains(u':'))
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

// Creates the folders of relative below root one by one; an existing one must be a real folder,
// never a link that could lead elsewhere.
bool MakeFolders(const fs::path& root, const QString& relative)
{
    fs::path path = root;
    for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
        path /= NativePath(part);
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(path, ec);
        if (fs::exists(status)) {
            if (!fs::is_directory(status))
                return false;
            continue;
        }
        if (!fs::create_directory(path, ec))
            return false;
    }
    return true;
}

// The permission bits an archive made on Unix carries; 0 when there are none.
fs::perms UnixPermissions(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0 ||
        system != ZIP_OPSYS_UNIX)
        return fs::perms::none;
    return fs::perms((attributes >> 16) & 0777);
}

bool WriteEntry(zip_t* archive, const Entry& entry, const fs::path& target, ZipExtraction& result)
{
    std::error_code ec;
    const fs::file_status existing = fs::symlink_status(target, ec);
    if (fs::exists(existing) && !fs::is_regular_file(existing))
        return false;
    ZipFilePtr source(zip_fopen_index(archive, entry.index, 0));
    if (!source)
        return false;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_fread(source.get(), buffer, sizeof buffer);
        if (got < 0) // includes a checksum mismatch at the end of the entry
            return false;
        if (got == 0)
            break;
        if (!out.write(buffer, std::streamsize(got)))
            return false;
    }
    out.close();
    if (!out)
        return false;
    // Keep the permission bits an archive made on Unix carries, so programs stay executable.
    const fs::perms mode = UnixPermissions(archive, entry.index);
    if (mode == fs::perms::none)
        result.withoutPermissions.append(entry.relativePath);
    else
        fs::permissions(target, mode, ec);
    return true;
}

} // namespace

ZipExtraction ExtractZip(const QString& package, const QString& folder)
{
    ZipExtraction result;
    const fs::path root = NativePath(folder);
    std::error_code ec;
    if (folder.isEmpty() || !fs::is_directory(root, ec))
        return result;
    int error = 0;
    ZipPtr archive(
        zip_open(QFile::encodeName(package).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive)
        return result;

    // Every name is checked before the first byte is written.
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0)
        return result;
    std::vector<Entry> entries;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        const char* rawName = zip_get_name(archive.get(), i, ZIP_FL_ENC_RAW);
        if (!rawName)
            return result;
        const QString name = EntryName(rawName);
        const QString relative = SafeRelativePath(name);
        const bool isFolder = name.endsWith(u'/') || name.endsWith(u'\\');
        if (relative.isEmpty()) {
            if (isFolder && SafeRelativePath(name + u'x') == QStringLiteral("x"))
                continue; // "./" and similar name the destination itself
            return result;
        }
        entries.push_back({i, relative, isFolder});
    }

    for (const Entry& entry : entries) {
        if (entry.isFolder) {
            if (!MakeFolders(root, entry.relativePath))
                return result;
            continue;
        }
        const qsizetype slash = entry.relativePath.lastIndexOf(u'/');
        if (slash > 0 && !MakeFolders(root, entry.relativePath.left(slash)))
            return result;
        if (!WriteEntry(archive.get(), entry, root / NativePath(entry.relativePath), result))
            return result;
    }
    result.complete = true;
    return result;
}

int ZWZipExtract(const QString& package, const QString& folder)
{
    return ExtractZip(package, folder).complete ? 1 : 0;
}
