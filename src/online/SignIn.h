#pragma once

#include <QString>
#include <QStringView>

#include <atomic>
#include <string>

// The signed-in (or preselected remembered) account, shared by the sign-in dialog, the main
// window and the closing sequence.
struct CurrentAccountRecord {
    QString accountName;    // at most 127 UTF-16 units
    QString passwordDigest; // Md5HexUpper of the UTF-8 password, or empty
    int autoLogin = 0;
    // Profile of the last successful sign-in, UTF-8, cut to 63/255/9/19/31 bytes.
    std::string truename;
    std::string comname;
    std::string score;
    std::string jointime;
    std::string levelname;
};

extern CurrentAccountRecord CurrentAccount;
// Set by a successful sign-in and never cleared.
extern std::atomic<bool> signedIn;

// The sign-in exchange without its window: the dialog gathers the inputs, runs SendRequest on
// its worker thread and HandleReply on the user-interface thread, and shows the message it gets.
namespace SignIn {

// Stands in the password box for a stored digest.
inline const QString kMaskedPassword = QStringLiteral("******");
inline constexpr int kMaxAccountName = 127;

// Message for empty inputs, or empty when an attempt may start.
QString CheckInput(QStringView accountText, QStringView passwordText);

// The digest to send: the stored one when the box holds the mask, else the password's digest.
QString DigestFor(QStringView passwordText, QStringView storedDigest);

// Fills name and digest of the account for a new attempt (name cut to 127 units).
void BeginAttempt(CurrentAccountRecord& account, QStringView accountText, QStringView digest);

struct Attempt {
    enum class Result {
        NoTransfer,   // the request did not complete: message set
        Refused,      // reply "404": message set
        ReplyArrived, // hand reply and nonce to HandleReply
    };
    Result result = Result::NoTransfer;
    QString message;
    std::string reply;
    std::string nonce;
};

// The request of one attempt, for the account's current name and digest (worker thread).
Attempt SendRequest(const std::string& accountServiceUrl, const CurrentAccountRecord& account);

struct ReplyContext {
    std::string dbPath;
    QString accountText;
    QString digest;
    bool remember = false;
    bool autoLogin = false;
};

struct ReplyOutcome {
    bool signedIn = false;
    QString message; // to show when not signed in
};

// Judges the reply; on success copies the profile, saves the account and sets signedIn.
// Nothing of a failed attempt is stored.
ReplyOutcome HandleReply(const std::string& reply, const std::string& nonce,
                         const ReplyContext& context, CurrentAccountRecord& account);

// Cuts UTF-8 text to at most maxBytes without splitting a character.
std::string CutUtf8(const std::string& text, size_t maxBytes);

} // namespace SignIn
