#pragma once

#include <QByteArrayView>
#include <QString>

// Decoding of text files that the user brings (keyword imports, hand-edited INI files).
namespace FileText {

enum class Kind { Ansi, Utf8, Utf16Le, Utf16Be };

// The kind follows the byte-order mark; anything without one is GBK.
Kind DetectKind(QByteArrayView bytes);

// Decodes by kind, without the mark. The text ends at the first zero character (a zero byte for
// GBK and UTF-8, a zero code unit for UTF-16), as the original reader stopped there.
QString Decode(QByteArrayView bytes);

} // namespace FileText
