#include "Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace {

// Encoding runs over every exported phrase, so each BMP character's GBK form is looked up from
// the ICU codec once, on first use, and kept in a table. An entry packs the bytes (first byte
// lowest) and their count (0 to 2) above them; the codec writes nothing for a few format
// characters such as the soft hyphen. Entries are atomics, so concurrent exports may fill the
// same entry with the same value.
class EncodeTable {
public:
    EncodeTable()
    {
        for (char32_t c = 0; c < 0x10000; ++c)
            m_table[c].store(c < 0x80 ? Pack(std::uint8_t(c), 0, 1) : kUnknown,
                             std::memory_order_relaxed);
    }

    // dst has room for 2 * text.size() bytes. Every character stores two bytes and advances by
    // its count, which never writes past that room.
    char* EncodeTo(QStringView text, char* dst)
    {
        const char16_t* src = text.utf16();
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = src[i];
            std::uint32_t e = m_table[c].load(std::memory_order_relaxed);
            if (e == kUnknown) {
                if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
                    *dst++ = '?'; // a character beyond the BMP has no GBK form
                    ++i;
                    continue;
                }
                e = LookUp(c);
            }
            dst[0] = char(e & 0xFF);
            dst[1] = char((e >> 8) & 0xFF);
            dst += e >> 16;
        }
        return dst;
    }

private:
    static constexpr std::uint32_t kUnknown = 0xFFFFFFFF;

    static constexpr std::uint32_t Pack(std::uint8_t first, std::uint8_t second, unsigned count)
    {
        return first | (std::uint32_t(second) << 8) | (count << 16);
    }

    std::uint32_t LookUp(char16_t c)
    {
        // A lone surrogate is not cached: the same unit may be half of a valid pair elsewhere.
        if (QChar::isSurrogate(c))
            return Pack('?', 0, 1);
        QByteArray bytes;
        {
            std::lock_guard lock(m_mutex);
            bytes = m_encoder.encode(QStringView(&c, 1));
            m_encoder.resetState();
        }
        std::uint32_t e = Pack(0, 0, 0);
        if (bytes.size() == 1)
            e = Pack(std::uint8_t(bytes[0]), 0, 1);
        else if (bytes.size() == 2)
            e = Pack(std::uint8_t(bytes[0]), std::uint8_t(bytes[1]), 2);
        m_table[c].store(e, std::memory_order_relaxed);
        return e;
    }

    std::array<std::atomic<std::uint32_t>, 0x10000> m_table;
    std::mutex m_mutex;
    QStringEncoder m_encoder{"GBK"};
};

EncodeTable& Table()
{
    static EncodeTable table;
    return table;
}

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
    out.resize(start + 2 * text.size());
    out.resize(Table().EncodeTo(text, out.data() + start) - out.constData());
}

char* EncodeTo(QStringView text, char* dst)
{
    return Table().EncodeTo(text, dst);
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
