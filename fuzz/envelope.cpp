// The envelope: hex decoding and DES of whatever a service sends, and the round trips of the
// conversions the payloads are made of.
#include "FuzzSupport.h"

#include "Envelope.h"

#include <algorithm>
#include <cctype>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const std::string_view key :
         {Envelope::ACCOUNT_KEY, Envelope::NOTICE_KEY, Envelope::REPLY_TIME_KEY}) {
        // Anything as a reply.
        FUZZ_CHECK(Envelope::DecryptFromHex(key, bytes).size() <= bytes.size() / 2);

        // Anything as a payload.
        const std::string hex = Envelope::EncryptToHex(key, bytes);
        FUZZ_CHECK(hex.size() == (bytes.size() + 7) / 8 * 16);
        FUZZ_CHECK(hex.find_first_not_of("0123456789ABCDEF") == std::string::npos);
        std::string lower = hex;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (bytes.find('\0') == std::string::npos) {
            FUZZ_CHECK(Envelope::DecryptFromHex(key, hex) == bytes);
            FUZZ_CHECK(Envelope::DecryptFromHex(key, lower) == bytes);
        }
        // A stray character makes the whole text unreadable; a last odd digit is ignored.
        FUZZ_CHECK(Envelope::DecryptFromHex(key, hex + "G0").empty());
        FUZZ_CHECK(Envelope::DecryptFromHex(key, hex + "0") == Envelope::DecryptFromHex(key, hex));
    }

    const std::string encoded = Envelope::UrlEncode(bytes);
    FUZZ_CHECK(encoded.find_first_not_of("+%-._0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                         "abcdefghijklmnopqrstuvwxyz") == std::string::npos);
    FUZZ_CHECK(Envelope::UrlDecode(encoded) == bytes);
    FUZZ_CHECK(Envelope::UrlDecode(bytes).size() <= bytes.size());
    FUZZ_CHECK(Envelope::Md5HexUpper(bytes).size() == 32);
    Envelope::BuildTemplatePayload(bytes, {"a", "b"});
    return 0;
}
