#include "Gbk.h"

#include "UnitTable.h"

#include <QStringDecoder>

namespace {

// Encoding runs over every exported phrase, so each unit is one lookup; made at build time from
// the codec that Decode() uses.
constexpr std::uint32_t kUnits[0x10000] = {
#include "GbkUnits.inc"
};

} // namespace

namespace Gbk {

QByteArray Encode(QStringView text)
{
    QByteArray out;
    EncodeAppend(text, out);
    return out;
}

void EncodeAppend(QStringView text, QByteArray& out)
{
    const qsizetype start = out.size();
    out.resize(start + kMaxBytesPerUnit * text.size());
    out.resize(EncodeTo(text, out.data() + start) - out.constData());
}

char* EncodeTo(QStringView text, char* dst)
{
    // A character beyond the basic plane has no GBK form.
    return UnitTable::Encode<2>(kUnits, text, dst, [](char32_t, char* out) {
        *out = '?';
        return out + 1;
    });
}

QString Decode(QByteArrayView bytes)
{
    QStringDecoder decoder("GBK");
    QString text = decoder.decode(bytes);
    // The codec keeps an unfinished lead byte at the end for a next call that never comes. A line
    // feed is never a trail byte, so it makes the codec give that byte up as a replacement
    // character, as every other malformed byte is given.
    text += decoder.decode(QByteArrayView("\n", 1));
    text.chop(1);
    return text;
}

bool CanEncode(QStringView text)
{
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    // A literal '?' must not count as a replaced character, so compare the decoded form.
    return ascii || Decode(Encode(text)) == text;
}

} // namespace Gbk
