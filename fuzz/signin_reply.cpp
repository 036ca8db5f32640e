// The sign-in reply: either the bytes as they come from the service, or (first byte odd) the bytes
// as the deciphered text of a well-enciphered reply, which reaches the JSON reading. A reply the
// service never sends fails with one of the described messages; only a sound one signs in.
#include "FuzzSupport.h"

#include "Envelope.h"
#include "OnlineMessages.h"
#include "SignIn.h"

#include <string>

namespace {

// The nonce of the seed replies: Md5HexUpper("2014-05-06 09:03:07").
const std::string kNonce = Envelope::Md5HexUpper("2014-05-06 09:03:07");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool enciphered = (data[0] & 1) != 0;
    const std::string reply =
        enciphered ? Envelope::EncryptToHex(Envelope::ACCOUNT_KEY, rest) : rest;

    SignIn::ReplyContext context;
    context.dbPath = (Fuzz::Scratch() + QStringLiteral("/QRVN.db")).toStdString();
    context.accountText = QStringLiteral("demo");
    context.digest = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    context.remember = (data[0] & 2) != 0;
    context.autoLogin = (data[0] & 4) != 0;
    CurrentAccountRecord account;
    signedIn = false;
    const SignIn::ReplyOutcome outcome = SignIn::HandleReply(reply, kNonce, context, account);

    const std::string text = Envelope::DecryptFromHex(Envelope::ACCOUNT_KEY, reply);
    if (outcome.signedIn) {
        FUZZ_CHECK(signedIn);
        FUZZ_CHECK(outcome.message.isEmpty());
        FUZZ_CHECK(text.find("servertime") != std::string::npos);
        FUZZ_CHECK(text.find("\"time\"") != std::string::npos);
        FUZZ_CHECK(account.truename.size() <= 63 && account.comname.size() <= 255 &&
                   account.score.size() <= 9 && account.jointime.size() <= 19 &&
                   account.levelname.size() <= 31);
    } else {
        FUZZ_CHECK(!signedIn);
        FUZZ_CHECK(outcome.message == OnlineMessages::kCheckNetwork ||
                   outcome.message == OnlineMessages::kSignInFailed ||
                   outcome.message == OnlineMessages::kStoreUnavailable);
    }
    signedIn = false;
    return 0;
}
