#pragma once

#include <QByteArrayView>
#include <QString>

// Decoding of text files that the user brings (keyword imports, hand-edited INI files).
namespace FileText {

enum class Kind { Ansi, Utf8, Utf16Le, Utf16Be };

// How text without a byte-order mark is read. Program files (INI) are GBK by definition; a
// keyword file from a system other than Windows is usually UTF-8 without a mark.
enum class Unmarked { Gbk, Utf8WhenValid };

// The kind follows the byte-order mark; anything without one is GBK, or with Utf8WhenValid
// UTF-8 when it is valid UTF-8 holding at least one non-ASCII byte.
Kind DetectKind(QByteArrayView bytes, Unmarked unmarked = Unmarked::Gbk);

// Decodes by kind, without the mark. The text ends at the first zero character (a zero byte for
// GBK and UTF-8, a zero code unit for UTF-16), as the original reader stopped there.
QString Decode(QByteArrayView bytes, Unmarked unmarked = Unmarked::Gbk);

// A file the user imports as text, decoded whole. It is not text when it holds a zero character
// or another control character (other than tab, line and page breaks), or bytes that are not
// text in the encoding it is read in; badLine then gives the first such line, counted from 1.
struct ImportedText {
    QString text;
    qsizetype badLine = 0;
};
ImportedText DecodeImported(QByteArrayView bytes, Unmarked unmarked);

} // namespace FileText
