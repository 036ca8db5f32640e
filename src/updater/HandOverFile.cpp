#include "HandOverFile.h"

#include "Gbk.h"

#include <QFile>

namespace HandOverFile {

QStringList ParsePackagePaths(QByteArrayView content)
{
    QStringList paths;
    qsizetype pos = 0;
    while (pos < content.size()) {
        qsizetype end = content.indexOf('\n', pos);
        if (end < 0)
            end = content.size();
        const QByteArrayView line = content.sliced(pos, end - pos);
        if (line.isEmpty())
            break;
        paths.append(Gbk::Decode(line));
        pos = end + 1;
    }
    return paths;
}

std::optional<QStringList> ReadPackagePaths(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ParsePackagePaths(file.readAll());
}

} // namespace HandOverFile
