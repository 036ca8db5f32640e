#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QStringView>

#include <cstdint>

// Encoders that turn a UTF-16 unit into bytes with one lookup in a table of the whole basic plane
// and no branch on the unit. Units of the basic plane encode on their own in the encodings we
// write, so the tables are made from Qt's codecs one unit at a time (unittables/).
namespace UnitTable {

// An entry holds up to three bytes, the first lowest, and their count in the top byte. Only the
// surrogates carry this mark instead: what they become depends on their neighbour.
constexpr std::uint32_t kSurrogate = 0x80000000;

constexpr std::uint32_t Entry(QByteArrayView bytes)
{
    std::uint32_t entry = std::uint32_t(bytes.size()) << 24;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        entry |= std::uint32_t(std::uint8_t(bytes[i])) << (8 * i);
    return entry;
}

// Stores an entry's bytes at dst (Width of them, which the room allows) and returns dst advanced
// by their count.
template <int Width> inline char* Put(char* dst, std::uint32_t entry)
{
    dst[0] = char(entry);
    dst[1] = char(entry >> 8);
    if constexpr (Width == 3)
        dst[2] = char(entry >> 16);
    return dst + (entry >> 24); // the count, as no surrogate comes here
}

// Writes the encoding of text to dst, which has room for Width bytes a unit; Width is the most
// bytes an entry of table holds. A surrogate pair goes to pair(code point, dst), which returns the
// end of what it wrote (at most 2 * Width bytes); a lone surrogate becomes '?'.
template <int Width, typename Pair>
inline char* Encode(const std::uint32_t* table, QStringView text, char* dst, Pair&& pair)
{
    static_assert(Width == 2 || Width == 3);
    const char16_t* src = text.utf16();
    const char16_t* const end = src + text.size();
    // Two units a turn, which halves the loop's own work a unit, up to the first surrogate.
    for (const char16_t* const pairsEnd = src + (text.size() & ~qsizetype(1)); src != pairsEnd;
         src += 2) {
        const std::uint32_t first = table[src[0]];
        const std::uint32_t second = table[src[1]];
        if ((first | second) & kSurrogate) [[unlikely]]
            break;
        dst = Put<Width>(Put<Width>(dst, first), second);
    }
    while (src != end) {
        const std::uint32_t entry = table[*src];
        if (!(entry & kSurrogate)) {
            dst = Put<Width>(dst, entry);
            ++src;
        } else if (QChar::isHighSurrogate(src[0]) && end - src > 1 &&
                   QChar::isLowSurrogate(src[1])) {
            dst = pair(QChar::surrogateToUcs4(src[0], src[1]), dst);
            src += 2;
        } else {
            *dst++ = '?';
            ++src;
        }
    }
    return dst;
}

} // namespace UnitTable
