#include "FileText.h"

#include "Gbk.h"

#include <QStringDecoder>

#include <utility>

namespace FileText {

namespace {

QByteArrayView UpToZeroByte(QByteArrayView bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.first(zero);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF, nothing cut off.
bool IsNonAsciiUtf8(QByteArrayView bytes)
{
    bool nonAscii = false;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const uchar lead = uchar(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        nonAscii = true;
        int length = 0;
        uchar low = 0x80, high = 0xBF; // allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (i + length > n)
            return false;
        const uchar second = uchar(bytes[i + 1]);
        if (second < low || second > high)
            return false;
        for (int k = 2; k < length; ++k) {
            if ((uchar(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return nonAscii;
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

Kind DetectKind(QByteArrayView bytes, Unmarked unmarked)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Kind::Utf8;
    if (bytes.startsWith("\xFF\xFE"))
        return Kind::Utf16Le;
    if (bytes.startsWith("\xFE\xFF"))
        return Kind::Utf16Be;
    if (unmarked == Unmarked::Utf8WhenValid && IsNonAsciiUtf8(UpToZeroByte(bytes)))
        return Kind::Utf8;
    return Kind::Ansi;
}

QString Decode(QByteArrayView bytes, Unmarked unmarked)
{
    switch (DetectKind(bytes, unmarked)) {
    case Kind::Utf8: {
        const qsizetype mark = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        return QString::fromUtf8(UpToZeroByte(bytes.sliced(mark)));
    }
    case Kind::Utf16Le:
        return QStringDecoder(QStringDecoder::Utf16LE).decode(UpToZeroUnit(bytes.sliced(2)));
    case Kind::Utf16Be:
        return QStringDecoder(QStringDecoder::Utf16BE).decode(UpToZeroUnit(bytes.sliced(2)));
    case Kind::Ansi:
        break;
    }
    return Gbk::Decode(UpToZeroByte(bytes));
}

ImportedText DecodeImported(QByteArrayView bytes, Unmarked unmarked)
{
    ImportedText imported;
    // Bytes that are not text in their encoding: GBK has no replacement character of its own,
    // so one in GBK text stands for them; the Unicode decoders say so themselves.
    bool broken = false;
    const auto strict = [&](QStringDecoder::Encoding encoding, QByteArrayView encoded) {
        QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
        imported.text = decoder.decode(encoded);
        broken = decoder.hasError();
    };
    const Kind kind = DetectKind(bytes, unmarked);
    if (kind == Kind::Utf8)
        strict(QStringDecoder::Utf8, bytes.sliced(bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0));
    else if (kind == Kind::Utf16Le)
        strict(QStringDecoder::Utf16LE, bytes.sliced(2));
    else if (kind == Kind::Utf16Be)
        strict(QStringDecoder::Utf16BE, bytes.sliced(2));
    else
        imported.text = Gbk::Decode(bytes);
    const bool utf16 = kind == Kind::Utf16Le || kind == Kind::Utf16Be;
    broken = broken || kind == Kind::Ansi || (utf16 && bytes.size() % 2);

    qsizetype line = 1;
    for (const QChar c : std::as_const(imported.text)) {
        const char16_t u = c.unicode();
        if (u == u'\n') {
            ++line;
            continue;
        }
        const bool control = u < 0x20 && u != u'\t' && u != u'\v' && u != u'\f' && u != u'\r';
        if (control || (broken && u == 0xFFFD)) {
            imported.badLine = line;
            return imported;
        }
    }
    // An odd byte at the end of UTF-16 text.
    if (broken && kind != Kind::Ansi)
        imported.badLine = line;
    return imported;
}

} // namespace FileText
