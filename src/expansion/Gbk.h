#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The program's files (INI files, exports, update.txt, the updater's log) are always code page
// 936, whatever the locale, so that they can be exchanged with files written on a Chinese
// Windows system. Characters the code page cannot represent become '?'.
namespace Gbk {

constexpr qsizetype kMaxBytesPerUnit = 2;

QByteArray Encode(QStringView text);
// Appends the encoding of text to out; cheaper than Encode() in loops.
void EncodeAppend(QStringView text, QByteArray& out);
// Writes the encoding of text to dst, which has room for kMaxBytesPerUnit * text.size() bytes;
// returns the end.
char* EncodeTo(QStringView text, char* dst);
// Every byte that is not part of a GBK character, also an unfinished one at the end, becomes a
// replacement character (U+FFFD); a line feed always stands for itself.
QString Decode(QByteArrayView bytes);

// True when the text reads back unchanged after encoding, i.e. nothing in it becomes '?' (or
// disappears) in a file.
bool CanEncode(QStringView text);

} // namespace Gbk
