#include "Envelope.h"

#include "ProductInfo.h"

// Single DES is only reachable through the low-level interface that OpenSSL 3 marks deprecated.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#include <openssl/evp.h>

#include <json/json.h>

#include <QString>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>

namespace Envelope {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

DES_key_schedule Schedule(std::string_view key)
{
    DES_cblock block{};
    std::memcpy(block, key.data(), std::min<size_t>(key.size(), 8));
    DES_key_schedule schedule;
    DES_set_key_unchecked(&block, &schedule);
    return schedule;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string ToUtf8(QStringView text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace

std::string EncryptToHex(std::string_view key, std::string_view plaintext)
{
    const size_t padded = (plaintext.size() + 7) / 8 * 8;
    std::string out;
    out.reserve(padded * 2);
    DES_key_schedule schedule = Schedule(key);
    for (size_t offset = 0; offset < padded; offset += 8) {
        DES_cblock in{};
        const size_t take = std::min<size_t>(8, plaintext.size() - offset);
        std::memcpy(in, plaintext.data() + offset, take);
        DES_cblock cipher;
        DES_ecb_encrypt(&in, &cipher, &schedule, DES_ENCRYPT);
        for (unsigned char byte : cipher) {
            out.push_back(kHexDigits[byte >> 4]);
            out.push_back(kHexDigits[byte & 0x0F]);
        }
    }
    return out;
}

std::string DecryptFromHex(std::string_view key, std::string_view hex)
{
    const size_t n = hex.size() / 2;
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return {};
        bytes[i] = static_cast<char>(high * 16 + low);
    }
    std::string out;
    out.reserve(n);
    DES_key_schedule schedule = Schedule(key);
    for (size_t offset = 0; offset + 8 <= n; offset += 8) {
        DES_cblock in;
        std::memcpy(in, bytes.data() + offset, 8);
        DES_cblock plain;
        DES_ecb_encrypt(&in, &plain, &schedule, DES_DECRYPT);
        const auto* begin = reinterpret_cast<const char*>(plain);
        out.append(begin, strnlen(begin, 8));
    }
    return out;
}

std::string UrlEncode(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == ' ') {
            out.push_back('+');
        } else if (c == '-' || c == '.' || c == '_' || (c >= '0' && c <= '9') ||
                   (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHexDigits[byte >> 4]);
            out.push_back(kHexDigits[byte & 0x0F]);
        }
    }
    return out;
}

std::string UrlDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string Md5HexUpper(std::string_view bytes)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1)
        return {};
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(kHexDigits[digest[i] >> 4]);
        out.push_back(kHexDigits[digest[i] & 0x0F]);
    }
    return out;
}

std::string LocalTimeString()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    const size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(buffer, length);
}

SignInPayload BuildSignInPayload(QStringView accountName, QStringView passwordDigest)
{
    return BuildSignInPayloadAt(accountName, passwordDigest, LocalTimeString());
}

std::string SignInCheck(QStringView accountName, QStringView passwordDigest,
                        std::string_view timeNonce)
{
    const QString salted = accountName.toString() + QStringLiteral("53_") +
                           passwordDigest.toString() + QStringLiteral("06_") +
                           QString::fromUtf8(timeNonce.data(), qsizetype(timeNonce.size())) +
                           QStringLiteral("B9");
    return Md5HexUpper(ToUtf8(salted));
}

SignInPayload BuildSignInPayloadAt(QStringView accountName, QStringView passwordDigest,
                                   std::string_view localTime)
{
    SignInPayload payload;
    payload.timeNonce = Md5HexUpper(localTime);
    Json::Value object(Json::objectValue);
    object["username"] = UrlEncode(ToUtf8(accountName));
    object["password"] = SignInCheck(accountName, passwordDigest, payload.timeNonce);
    object["time"] = payload.timeNonce;
    object["appversion"] = ProductInfo::kVersion;
    payload.text = Json::FastWriter().write(object);
    return payload;
}

std::string BuildTemplatePayload(std::string_view tmpl, const std::vector<std::string>& values)
{
    std::string out;
    out.reserve(tmpl.size() + 64);
    for (size_t i = 0; i < tmpl.size(); ++i) {
        // Only {0}..{9} with a value are placeholders; any other brace text stays as it is.
        if (tmpl[i] == '{' && i + 2 < tmpl.size() && tmpl[i + 2] == '}' && tmpl[i + 1] >= '0' &&
            tmpl[i + 1] <= '9' && size_t(tmpl[i + 1] - '0') < values.size()) {
            out += values[size_t(tmpl[i + 1] - '0')];
            i += 2;
        } else {
            out.push_back(tmpl[i]);
        }
    }
    for (char& c : out) {
        if (c == '$')
            c = '{';
        else if (c == '#')
            c = '}';
    }
    return out;
}

} // namespace Envelope
