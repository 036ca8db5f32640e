#pragma once

#include <QStringView>

#include <string>
#include <string_view>
#include <vector>

// The enciphered envelope every request to the account and feedback services travels in, and
// the helpers its payloads are made of. Byte strings in and out; texts are UTF-8.
namespace Envelope {

// DES uses the first eight bytes of a key; NOTICE_KEY's ninth character takes no part.
inline constexpr std::string_view ACCOUNT_KEY = "zv&!=4j1";
inline constexpr std::string_view NOTICE_KEY = "p^2w!x;m7";
inline constexpr std::string_view REPLY_TIME_KEY = "h7;r=q%2";

// "$" and "#" stand for the braces so that the positional formatter leaves them alone; {4} is
// the product id.
inline constexpr std::string_view kStartTemplate =
    "$\"username\":\"{0}\",\"password\":\"{1}\",\"time\":\"{2}\",\"appid\":\"{4}\","
    "\"version\":\"{3}\"#";
inline constexpr std::string_view kExitTemplate =
    "$\"username\":\"{0}\",\"password\":\"{1}\",\"time\":\"{2}\",\"appid\":\"{4}\","
    "\"degreeid\":\"{3}\"#";

// Payload texts are UTF-8.
inline std::string Utf8(QStringView text)
{
    return text.toUtf8().toStdString();
}

// Zero-padded single DES in ECB mode, written as upper-case hex.
std::string EncryptToHex(std::string_view key, std::string_view plaintext);
// Inverse of EncryptToHex; each block is cut at its first zero byte. Lower-case digits are
// accepted; any other non-hex character makes the whole text unreadable (empty result), and a
// trailing partial block is ignored.
std::string DecryptFromHex(std::string_view key, std::string_view hex);

// Form-style percent encoding: space -> '+', [-._0-9A-Za-z] kept, everything else %XX.
std::string UrlEncode(std::string_view bytes);
// Inverse of UrlEncode ('+' -> space, %XX -> byte); a malformed escape is kept as it stands.
std::string UrlDecode(std::string_view text);

// MD5 as 32 upper-case hex digits.
std::string Md5HexUpper(std::string_view bytes);

// Current local time as "%Y-%m-%d %H:%M:%S".
std::string LocalTimeString();

struct SignInPayload {
    std::string text;      // the JSON object, FastWriter form with its trailing line feed
    std::string timeNonce; // what the reply's "time" member must echo
};

SignInPayload BuildSignInPayload(QStringView accountName, QStringView passwordDigest);
// Same, for a given local-time string (the nonce is its digest).
SignInPayload BuildSignInPayloadAt(QStringView accountName, QStringView passwordDigest,
                                   std::string_view localTime);
// The salted check both sides compute from name, password digest and nonce.
std::string SignInCheck(QStringView accountName, QStringView passwordDigest,
                        std::string_view timeNonce);

// Replaces {0}..{9} by the values as they stand, then every "$" by "{" and "#" by "}".
std::string BuildTemplatePayload(std::string_view tmpl, const std::vector<std::string>& values);

} // namespace Envelope
