#include "FileText.h"

#include "Gbk.h"

#include <QStringDecoder>

namespace FileText {

Kind DetectKind(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Kind::Utf8;
    if (bytes.startsWith("\xFF\xFE"))
        return Kind::Utf16Le;
    if (bytes.startsWith("\xFE\xFF"))
        return Kind::Utf16Be;
    return Kind::Ansi;
}

namespace {

QByteArrayView UpToZeroByte(QByteArrayView bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.first(zero);
}

QByteArrayView UpToZeroUnit(QByteArrayView bytes)
{
    const qsizetype even = bytes.size() & ~qsizetype(1);
    for (qsizetype i = 0; i < even; i += 2) {
        if (bytes[i] == '\0' && bytes[i + 1] == '\0')
            return bytes.first(i);
    }
    return bytes.first(even);
}

} // namespace

QString Decode(QByteArrayView bytes)
{
    switch (DetectKind(bytes)) {
    case Kind::Utf8:
        return QString::fromUtf8(UpToZeroByte(bytes.sliced(3)));
    case Kind::Utf16Le:
        return QStringDecoder(QStringDecoder::Utf16LE).decode(UpToZeroUnit(bytes.sliced(2)));
    case Kind::Utf16Be:
        return QStringDecoder(QStringDecoder::Utf16BE).decode(UpToZeroUnit(bytes.sliced(2)));
    case Kind::Ansi:
        break;
    }
    return Gbk::Decode(UpToZeroByte(bytes));
}

} // namespace FileText
