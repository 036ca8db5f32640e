#include "Utf8.h"

#include "UnitTable.h"

namespace {

constexpr std::uint32_t kUnits[0x10000] = {
#include "Utf8Units.inc"
};

} // namespace

char* Utf8::EncodeTo(QStringView text, char* dst)
{
    return UnitTable::Encode<3>(kUnits, text, dst, [](char32_t c, char* out) {
        out[0] = char(0xF0 | (c >> 18));
        out[1] = char(0x80 | ((c >> 12) & 0x3F));
        out[2] = char(0x80 | ((c >> 6) & 0x3F));
        out[3] = char(0x80 | (c & 0x3F));
        return out + 4;
    });
}
