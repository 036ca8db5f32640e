#pragma once

#include <QStringView>

// UTF-8 as QString::toUtf8() writes it (a lone surrogate becomes '?'), straight into a buffer.
namespace Utf8 {

constexpr qsizetype kMaxBytesPerUnit = 3;

// Writes the encoding of text to dst, which has room for kMaxBytesPerUnit * text.size() bytes;
// returns the end.
char* EncodeTo(QStringView text, char* dst);

} // namespace Utf8
