// update.txt, as the updater reads it: one package path per LF-ended line up to the first empty
// line. Every non-empty line is a path (a malformed byte never makes it vanish), and a path the
// main program records reads back as that one path.
#include "FuzzSupport.h"

#include "Gbk.h"
#include "HandOverFile.h"
#include "UpdateHandOver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = Fuzz::Bytes(data, size);
    const QStringList paths = HandOverFile::ParsePackagePaths(bytes);

    qsizetype lines = 0;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty())
            break;
        ++lines;
    }
    FUZZ_CHECK(paths.size() == lines);
    for (const QString& path : paths)
        FUZZ_CHECK(!path.isEmpty() && !path.contains(u'\n'));

    const QString root = Fuzz::Scratch();
    Fuzz::WriteFile(root + QStringLiteral("/update.txt"), bytes);
    const auto read = HandOverFile::ReadPackagePaths(root + QStringLiteral("/update.txt"));
    FUZZ_CHECK(read && *read == paths);

    // The main program writes the download folder, "/" and the file name taken from an address.
    QString name = QString::fromUtf8(bytes);
    name.remove(u'\n');
    name.remove(QChar(u'\0'));
    const QString package = QStringLiteral("/home/u/文档/QRVN/download/") + name;
    FUZZ_CHECK(UpdateHandOver::WriteUpdateRecord(root, package.toUtf8().toStdString()));
    const auto recorded = HandOverFile::ReadPackagePaths(root + QStringLiteral("/update.txt"));
    FUZZ_CHECK(recorded && *recorded == QStringList{Gbk::Decode(Gbk::Encode(package))});
    return 0;
}
