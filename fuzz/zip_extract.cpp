// Zip extraction of any bytes into a temporary folder: whatever the archive holds, nothing may
// appear outside that folder: nowhere else in the scratch tree (beside it, in the current folder)
// and nowhere an absolute or climbing entry name points at.
#include "FuzzSupport.h"

#include "Gbk.h"
#include "ZipExtract.h"

#include <QDateTime>
#include <QDirIterator>

#include <zip.h>

#include <filesystem>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

// Everything below root, files and folders, by path relative to root; what lies inside the
// folder skipped is left out.
QStringList Tree(const QString& root, const QString& skipped)
{
    QStringList paths;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(skipped + u'/'))
            continue;
        paths.append(QDir(root).relativeFilePath(path));
    }
    paths.sort();
    return paths;
}

// Where each entry of the archive would land if its name were taken as it stands, for the names
// that point outside the scratch tree; read in both encodings the extraction accepts.
QStringList OutsideTargets(const QByteArray& bytes, const QString& temp, const QString& work)
{
    QStringList targets;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_error_fini(&error);
    if (!source)
        return targets;
    const std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
        zip_open_from_source(source, ZIP_RDONLY, nullptr), &zip_discard);
    if (!archive) {
        zip_source_free(source);
        return targets;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!raw)
            continue;
        for (QString name : {QString::fromUtf8(raw), Gbk::Decode(QByteArrayView(raw))}) {
            name.replace(u'\\', u'/');
            const QString target =
                QDir::cleanPath(name.startsWith(u'/') ? name : temp + u'/' + name);
            if (target != work && !target.startsWith(work + u'/'))
                targets.append(target);
        }
    }
    return targets;
}

// What can be seen of a path from outside: whether it is there, its size and its time.
QString Footprint(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {};
    return QString::number(info.size()) + u' ' + info.lastModified().toString(Qt::ISODateWithMs);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString work = Fuzz::Scratch();
    static const QString box = work + QStringLiteral("/box");
    static const QString temp = box + QStringLiteral("/temp");
    static const QString current = work + QStringLiteral("/current");
    static const bool ready = [] {
        // Relative names and resource-like names (":d") resolve against the current folder.
        return QDir().mkpath(current) && ::chdir(QFile::encodeName(current).constData()) == 0;
    }();
    FUZZ_CHECK(ready);

    const QByteArray bytes = Fuzz::Bytes(data, size);
    const QString package = work + QStringLiteral("/package.zip");
    Fuzz::WriteFile(package, bytes);
    FUZZ_CHECK(QDir().mkpath(temp));
    std::map<QString, QString> outside;
    for (const QString& target : OutsideTargets(bytes, temp, work))
        outside[target] = Footprint(target);

    const ZipExtraction extraction = ExtractZip(package, temp);
    FUZZ_CHECK(ZWZipExtract(package + QStringLiteral(".missing"), temp) == 0);

    FUZZ_CHECK((Tree(work, temp) == QStringList{QStringLiteral("box"), QStringLiteral("box/temp"),
                                                QStringLiteral("current"),
                                                QStringLiteral("package.zip")}));
    for (const auto& [target, before] : outside)
        FUZZ_CHECK(Footprint(target) == before);
    if (extraction.complete) {
        for (const QString& relative : extraction.withoutPermissions)
            FUZZ_CHECK(QFileInfo(temp + u'/' + relative).isFile());
    }

    std::error_code ec;
    std::filesystem::remove_all(QFile::encodeName(temp).toStdString(), ec);
    FUZZ_CHECK(!ec);
    return 0;
}
