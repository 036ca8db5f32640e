#include "Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cstdint>

namespace {

// Encoding runs over every exported phrase, so the BMP is tabulated once from the ICU codec
// instead of converting phrase by phrase. Each entry holds one or two bytes; 0 stands for no
// output, as the codec writes nothing for a few format characters such as the soft hyphen.
class EncodeTable {
public:
    EncodeTable() {
        // Interleave every BMP code point with '\n': GBK never uses 0x0A inside a two-byte
        // character, so the output splits back unambiguously.
        QString all;
        all.reserve(2 * 0x10000);
        for (char32_t c = 0; c < 0x10000; ++c) {
            const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
            all.append(QChar(surrogate ? u'?' : char16_t(c)));
            all.append(u'\n');
        }
        QStringEncoder encoder("GBK");
        const QByteArray bytes = encoder.encode(all);
        qsizetype pos = 0;
        for (char32_t c = 0; c < 0x10000; ++c) {
            const qsizetype end = bytes.indexOf('\n', pos + (c == u'\n' ? 1 : 0));
            const qsizetype len = end - pos;
            std::uint16_t value = 0;
            if (len == 1)
                value = std::uint8_t(bytes[pos]);
            else if (len == 2)
                value =
                    std::uint16_t((std::uint8_t(bytes[pos]) << 8) | std::uint8_t(bytes[pos + 1]));
            m_table[c] = value;
            pos = end + 1;
        }
    }

    void Append(QStringView text, QByteArray& out) const {
        const qsizetype start = out.size();
        out.resize(start + 2 * text.size());
        char* dst = out.data() + start;
        const char16_t* src = text.utf16();
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = src[i];
            if (c < 0x80) {
                *dst++ = char(c);
                continue;
            }
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
                *dst++ = '?'; // a character beyond the BMP has no GBK form
                ++i;
                continue;
            }
            const std::uint16_t v = m_table[c];
            if (v > 0xFF)
                *dst++ = char(v >> 8);
            if (v != 0)
                *dst++ = char(v & 0xFF);
        }
        out.resize(dst - out.data());
    }

private:
    std::array<std::uint16_t, 0x10000> m_table{};
};

const EncodeTable& Table() {
    static const EncodeTable table;
    return table;
}

} // namespace

namespace Gbk {

QByteArray Encode(QStringView text) {
    QByteArray out;
    EncodeAppend(text, out);
    return out;
}

void EncodeAppend(QStringView text, QByteArray& out) {
    Table().Append(text, out);
}

QString Decode(QByteArrayView bytes) {
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

} // namespace Gbk
