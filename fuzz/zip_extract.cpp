// Zip extraction of any bytes into a temporary folder: whatever the archive holds, nothing may
// appear outside that folder, neither beside it nor in the current folder.
#include "FuzzSupport.h"

#include "ZipExtract.h"

#include <QDirIterator>

#include <filesystem>
#include <unistd.h>

namespace {

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                  QDir::System);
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

    const QString package = work + QStringLiteral("/package.zip");
    Fuzz::WriteFile(package, Fuzz::Bytes(data, size));
    FUZZ_CHECK(QDir().mkpath(temp));

    const ZipExtraction extraction = ExtractZip(package, temp);
    FUZZ_CHECK(ZWZipExtract(package + QStringLiteral(".missing"), temp) == 0);

    FUZZ_CHECK(Entries(box) == QStringList{QStringLiteral("temp")});
    FUZZ_CHECK(Entries(current).isEmpty());
    FUZZ_CHECK((Entries(work) == QStringList{QStringLiteral("box"), QStringLiteral("current"),
                                             QStringLiteral("package.zip")}));
    if (extraction.complete) {
        for (const QString& relative : extraction.withoutPermissions)
            FUZZ_CHECK(QFileInfo(temp + u'/' + relative).isFile());
    }

    std::error_code ec;
    std::filesystem::remove_all(QFile::encodeName(temp).toStdString(), ec);
    FUZZ_CHECK(!ec);
    return 0;
}
