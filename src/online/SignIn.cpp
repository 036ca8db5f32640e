#include "SignIn.h"

#include "AccountStore.h"
#include "CNetworkClient.h"
#include "Envelope.h"
#include "JsonReply.h"
#include "OnlineMessages.h"

#include <json/json.h>

#include <fmt/format.h>

CurrentAccountRecord CurrentAccount;
std::atomic<bool> signedIn{false};

namespace SignIn {
namespace {

// Profile members are texts; a number reads as its text, anything else as empty.
std::string MemberText(const Json::Value& object, const char* name)
{
    const Json::Value& value = object[name];
    if (value.isString() || value.isNumeric() || value.isBool())
        return value.asString();
    return {};
}

} // namespace

QString CheckInput(QStringView accountText, QStringView passwordText)
{
    if (accountText.isEmpty())
        return OnlineMessages::kEmptyAccount;
    if (passwordText.isEmpty())
        return OnlineMessages::kEmptyPassword;
    return {};
}

QString DigestFor(QStringView passwordText, QStringView storedDigest)
{
    if (passwordText == kMaskedPassword)
        return storedDigest.toString();
    return QString::fromStdString(Envelope::Md5HexUpper(Envelope::Utf8(passwordText)));
}

void BeginAttempt(CurrentAccountRecord& account, QStringView accountText, QStringView digest)
{
    account.accountName = accountText.left(kMaxAccountName).toString();
    account.passwordDigest = digest.left(kMaxAccountName).toString();
}

Attempt SendRequest(const std::string& accountServiceUrl, const CurrentAccountRecord& account)
{
    Attempt attempt;
    const Envelope::SignInPayload payload =
        Envelope::BuildSignInPayload(account.accountName, account.passwordDigest);
    attempt.nonce = payload.timeNonce;

    CNetworkClient client;
    client.m_url = accountServiceUrl + "/clientlogin/";
    client.SetPostData(fmt::format("act=login&code={0}",
                                   Envelope::EncryptToHex(Envelope::ACCOUNT_KEY, payload.text)));
    std::string headers;
    if (client.Perform(attempt.reply, headers) != 0) {
        // Said, so that a service that is down or silent never leaves the user guessing.
        attempt.result = Attempt::Result::NoTransfer;
        attempt.message = OnlineMessages::kSignInNetworkFailed;
    } else if (attempt.reply == "404") {
        attempt.result = Attempt::Result::Refused;
        attempt.message = OnlineMessages::kCredentialsRefused;
    } else {
        attempt.result = Attempt::Result::ReplyArrived;
    }
    return attempt;
}

std::string CutUtf8(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t end = maxBytes;
    // Step back over continuation bytes so a character is never split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

ReplyOutcome HandleReply(const std::string& reply, const std::string& nonce,
                         const ReplyContext& context, CurrentAccountRecord& account)
{
    ReplyOutcome outcome;
    const std::string text = Envelope::DecryptFromHex(Envelope::ACCOUNT_KEY, reply);
    if (text.find("servertime") == std::string::npos) {
        outcome.message = OnlineMessages::kCheckNetwork;
        return outcome;
    }
    if (text.find("\"time\"") == std::string::npos) {
        outcome.message = OnlineMessages::kSignInFailed;
        return outcome;
    }
    Json::Value object;
    if (!JsonReply::Parse(text, object) || !object.isObject() || !object["time"].isString()) {
        outcome.message = OnlineMessages::kSignInFailed;
        return outcome;
    }
    const std::string echo =
        Envelope::DecryptFromHex(Envelope::REPLY_TIME_KEY, object["time"].asString());
    if (echo != nonce) {
        outcome.message = OnlineMessages::kSignInFailed;
        return outcome;
    }

    account.truename = CutUtf8(MemberText(object, "truename"), 63);
    account.comname = CutUtf8(MemberText(object, "comname"), 255);
    account.score = CutUtf8(MemberText(object, "score"), 9);
    account.jointime = CutUtf8(MemberText(object, "jointime"), 19);
    account.levelname = CutUtf8(MemberText(object, "levelname"), 31);

    const std::string digest = context.remember ? Envelope::Utf8(context.digest) : std::string();
    if (!AccountStore::SaveAccount(context.dbPath, Envelope::Utf8(context.accountText), digest,
                                   context.autoLogin ? 1 : 0)) {
        outcome.message = OnlineMessages::kStoreUnavailable;
        return outcome;
    }
    signedIn = true;
    outcome.signedIn = true;
    return outcome;
}

} // namespace SignIn
