#include "AccountStore.h"
#include "CNetworkClient.h"
#include "Database.h"
#include "Envelope.h"
#include "Feedback.h"
#include "MachineInfo.h"
#include "OnlineMessages.h"
#include "ServicesProcess.h"
#include "SignIn.h"
#include "Statement.h"
#include "UsageNotice.h"

#include <QTemporaryDir>
#include <QTest>

// Sign-in, usage reports and feedback driven over real HTTP against the reference services.
class ExchangesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void signInRequest_data();
    void signInRequest();
    void signInSavesAccount_data();
    void signInSavesAccount();
    void replyJudgement_data();
    void replyJudgement();
    void storeUnavailableStoresNothing();
    void inputChecks_data();
    void inputChecks();
    void maskedPasswordSendsStoredDigest();
    void usageReports();
    void startId_data();
    void startId();
    void feedbackChecks_data();
    void feedbackChecks();
    void feedbackPayload();
    void feedbackExchange_data();
    void feedbackExchange();

private:
    std::string ServicesDb() const { return m_dir.filePath("services/services.db").toStdString(); }

    QTemporaryDir m_dir;
    std::unique_ptr<ServicesProcess> m_services;
    std::string m_store;
};

void ExchangesTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_services = std::make_unique<ServicesProcess>(m_dir.filePath("services"));
    QCOMPARE(m_services->Run({"add-account", "demo", "demo123"}), 0);
    QCOMPARE(m_services->Run({"add-account", "张 三%", "密码"}), 0);
    QVERIFY(m_services->Start());
    QVERIFY(AccountStore::OpenAccountStore(m_dir.path()).isEmpty());
    m_store = AccountStore::DatabasePath;
}

void ExchangesTest::signInRequest_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    using R = SignIn::Attempt::Result;
    QTest::newRow("right password") << true << "demo"
                                    << "demo123" << int(R::ReplyArrived) << "";
    QTest::newRow("name with space, percent, CJK") << true << "张 三%"
                                                   << "密码" << int(R::ReplyArrived) << "";
    QTest::newRow("wrong password")
        << true << "demo"
        << "demo124" << int(R::Refused) << OnlineMessages::kCredentialsRefused;
    QTest::newRow("unknown account")
        << true << "nobody"
        << "demo123" << int(R::Refused) << OnlineMessages::kCredentialsRefused;
    QTest::newRow("service unreachable")
        << false << "demo"
        << "demo123" << int(R::NoTransfer) << OnlineMessages::kSignInNetworkFailed;
}

void ExchangesTest::signInRequest()
{
    QFETCH(bool, reachable);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(int, result);
    QFETCH(QString, message);
    CurrentAccountRecord account;
    SignIn::BeginAttempt(account, name, SignIn::DigestFor(password, {}));
    const SignIn::Attempt attempt =
        SignIn::SendRequest(reachable ? m_services->BaseUrl() : DeadBaseUrl(), account);
    QCOMPARE(int(attempt.result), result);
    QCOMPARE(attempt.message, message);
    QCOMPARE(int(attempt.nonce.size()), 32);
    if (attempt.result == SignIn::Attempt::Result::ReplyArrived) {
        const SignIn::ReplyOutcome outcome =
            SignIn::HandleReply(attempt.reply, attempt.nonce,
                                {m_store, name, account.passwordDigest, true, false}, account);
        QVERIFY2(outcome.signedIn, qPrintable(outcome.message));
        QCOMPARE(QString::fromStdString(account.truename), name);
        QCOMPARE(account.levelname, std::string("普通会员"));
    }
}

void ExchangesTest::signInSavesAccount_data()
{
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("autoLogin");
    QTest::newRow("remembered, automatic") << true << true;
    QTest::newRow("remembered only") << true << false;
    QTest::newRow("not remembered") << false << false;
}

void ExchangesTest::signInSavesAccount()
{
    QFETCH(bool, remember);
    QFETCH(bool, autoLogin);
    CurrentAccountRecord account;
    const QString digest = SignIn::DigestFor(QStringLiteral("demo123"), {});
    SignIn::BeginAttempt(account, QStringLiteral("demo"), digest);
    const SignIn::Attempt attempt = SignIn::SendRequest(m_services->BaseUrl(), account);
    QCOMPARE(int(attempt.result), int(SignIn::Attempt::Result::ReplyArrived));
    const SignIn::ReplyOutcome outcome = SignIn::HandleReply(
        attempt.reply, attempt.nonce, {m_store, "demo", digest, remember, autoLogin}, account);
    QVERIFY(outcome.signedIn);
    QVERIFY(signedIn);
    const auto stored = AccountStore::LoadAccount(m_store, "demo");
    QCOMPARE(QString::fromStdString(stored.digest), remember ? digest : QString());
    QCOMPARE(stored.autoLogin, autoLogin ? 1 : 0);
}

void ExchangesTest::replyJudgement_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("message");
    const std::string nonce = "0123456789ABCDEF0123456789ABCDEF";
    const auto seal = [](const std::string& text) {
        return QByteArray::fromStdString(Envelope::EncryptToHex(Envelope::ACCOUNT_KEY, text));
    };
    const std::string echo = Envelope::EncryptToHex(Envelope::REPLY_TIME_KEY, nonce);
    QTest::newRow("error page") << QByteArray("<html>502 Bad Gateway</html>")
                                << OnlineMessages::kCheckNetwork;
    QTest::newRow("empty body") << QByteArray() << OnlineMessages::kCheckNetwork;
    QTest::newRow("no quoted time")
        << seal(R"({"servertime":"x","timex":"y"})") << OnlineMessages::kSignInFailed;
    QTest::newRow("nonce not echoed")
        << seal(R"({"servertime":"x","time":")" +
                Envelope::EncryptToHex(Envelope::REPLY_TIME_KEY, "another") + "\"}")
        << OnlineMessages::kSignInFailed;
    QTest::newRow("not JSON") << seal(R"("servertime" "time" broken)")
                              << OnlineMessages::kSignInFailed;
    // JsonCpp's reader throws beyond its stack limit; a reply must never end the program.
    QTest::newRow("nested 1,000 deep")
        << seal(std::string(1000, '[') + R"("servertime""time")") << OnlineMessages::kSignInFailed;
    QTest::newRow("time not a string")
        << seal(R"({"servertime":"x","time":5})") << OnlineMessages::kSignInFailed;
    QTest::newRow("echo under wrong key")
        << seal(R"({"servertime":"x","time":")" +
                Envelope::EncryptToHex(Envelope::ACCOUNT_KEY, nonce) + "\"}")
        << OnlineMessages::kSignInFailed;
    QTest::newRow("accepted, long profile cut")
        << seal(R"({"servertime":"x","time":")" + echo + R"(","score":12345678901,)" +
                R"("truename":"一二三四五六七八九十一二三四五六七八九十一二三")" + "}")
        << QString();
}

void ExchangesTest::replyJudgement()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    CurrentAccountRecord account;
    account.truename = "before";
    const SignIn::ReplyOutcome outcome =
        SignIn::HandleReply(reply.toStdString(), "0123456789ABCDEF0123456789ABCDEF",
                            {m_store, "judged", "D", true, false}, account);
    QCOMPARE(outcome.message, message);
    QCOMPARE(outcome.signedIn, message.isEmpty());
    QCOMPARE(AccountStore::LoadAccount(m_store, "judged").digest,
             std::string(message.isEmpty() ? "D" : ""));
    if (message.isEmpty()) {
        QCOMPARE(account.score, std::string("123456789"));
        // 21 characters of 3 bytes: cut to 63 bytes without splitting one.
        QCOMPARE(QString::fromStdString(account.truename).size(), 21);
    } else {
        QCOMPARE(account.truename, std::string("before"));
    }
}

void ExchangesTest::storeUnavailableStoresNothing()
{
    CurrentAccountRecord account;
    SignIn::BeginAttempt(account, QStringLiteral("demo"), SignIn::DigestFor(u"demo123", {}));
    const SignIn::Attempt attempt = SignIn::SendRequest(m_services->BaseUrl(), account);
    const SignIn::ReplyOutcome outcome =
        SignIn::HandleReply(attempt.reply, attempt.nonce,
                            {m_dir.filePath("no/such/QRVN.db").toStdString(), "demo",
                             account.passwordDigest, true, true},
                            account);
    QVERIFY(!outcome.signedIn);
    QCOMPARE(outcome.message, OnlineMessages::kStoreUnavailable);
}

void ExchangesTest::inputChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("no name") << ""
                             << "x" << OnlineMessages::kEmptyAccount;
    QTest::newRow("no password") << "demo"
                                 << "" << OnlineMessages::kEmptyPassword;
    QTest::newRow("both empty") << ""
                                << "" << OnlineMessages::kEmptyAccount;
    QTest::newRow("fine") << "demo"
                          << "x"
                          << "";
}

void ExchangesTest::inputChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QCOMPARE(SignIn::CheckInput(name, password), message);
}

void ExchangesTest::maskedPasswordSendsStoredDigest()
{
    const QString stored = QString::fromStdString(Envelope::Md5HexUpper("demo123"));
    QCOMPARE(SignIn::DigestFor(SignIn::kMaskedPassword, stored), stored);
    QCOMPARE(SignIn::DigestFor(u"*****", stored),
             QString::fromStdString(Envelope::Md5HexUpper("*****")));
    CurrentAccountRecord account;
    SignIn::BeginAttempt(account, QString(200, 'n'), stored);
    QCOMPARE(account.accountName.size(), SignIn::kMaxAccountName);
}

void ExchangesTest::usageReports()
{
    CNetworkClient client;
    const std::string id = UsageNotice::SendStartNotification(client, m_services->BaseUrl(),
                                                              "001122334455", "1.0.2.0");
    QVERIFY(!id.empty());
    QCOMPARE(QString::fromStdString(id).toInt() > 0, true);
    UsageNotice::SendExitNotification(client, m_services->BaseUrl(), "001122334455", id);

    Database db;
    QVERIFY(db.Open(ServicesDb()));
    Statement row(db, "SELECT machine, version, ended IS NOT NULL FROM usage WHERE id=?");
    row.BindText(1, id, true);
    QVERIFY(row.NextRow());
    QCOMPARE(row.ColumnText(0), std::string("001122334455"));
    QCOMPARE(row.ColumnText(1), std::string("1.0.2.0"));
    QCOMPARE(row.ColumnInt(2), 1);

    CNetworkClient offline;
    QCOMPARE(UsageNotice::SendStartNotification(offline, DeadBaseUrl(), "", "1.0.2.0"),
             std::string());
}

void ExchangesTest::startId_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("id");
    QTest::newRow("first member") << R"({"startid":"77","status":"1"})"
                                  << "77";
    QTest::newRow("no colon") << "garbage"
                              << "";
    QTest::newRow("colon at end") << "abc:"
                                  << "";
    QTest::newRow("unterminated") << R"({"a":"12)"
                                  << "12";
    QTest::newRow("number value") << R"({"a":5,"b":"x"})"
                                  << R"(,)";
}

void ExchangesTest::startId()
{
    QFETCH(QString, reply);
    QFETCH(QString, id);
    QCOMPARE(QString::fromStdString(UsageNotice::ReadStartId(reply.toStdString())), id);
}

void ExchangesTest::feedbackChecks_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("message");
    const QString ok;
    QTest::newRow("only spaces") << "  \r\n " << 0 << "10000"
                                 << OnlineMessages::kFeedbackContentMissing;
    QTest::newRow("still the hint")
        << OnlineMessages::kFeedbackHint << 0 << "10000" << OnlineMessages::kFeedbackContentMissing;
    QTest::newRow("no contact") << "text" << 0 << "  " << OnlineMessages::kFeedbackContactMissing;
    QTest::newRow("qq 5 digits") << "text" << 0 << "10000" << ok;
    QTest::newRow("qq 15 digits") << "text" << 0 << "123456789012345" << ok;
    QTest::newRow("qq 16 digits") << "text" << 0 << "1234567890123456"
                                  << OnlineMessages::kFeedbackBadQq;
    QTest::newRow("qq leading zero") << "text" << 0 << "012345" << OnlineMessages::kFeedbackBadQq;
    QTest::newRow("qq 4 digits") << "text" << 0 << "1234" << OnlineMessages::kFeedbackBadQq;
    QTest::newRow("qq trailing space") << "text" << 0 << "12345 " << ok;
    QTest::newRow("mail plain") << "text" << 4 << "a.B-c_9@qq.com" << ok;
    QTest::newRow("mail capital domain")
        << "text" << 4 << "a@QQ.com" << OnlineMessages::kFeedbackBadEmail;
    QTest::newRow("mail four-letter end")
        << "text" << 4 << "a@mail.info" << OnlineMessages::kFeedbackBadEmail;
    QTest::newRow("mail country code") << "text" << 4 << "a@sina.com.cn" << ok;
    QTest::newRow("mail three-letter country")
        << "text" << 4 << "a@sina.com.cnn" << OnlineMessages::kFeedbackBadEmail;
    QTest::newRow("mail no at") << "text" << 4 << "qq.com" << OnlineMessages::kFeedbackBadEmail;
    QTest::newRow("phone takes letters") << "text" << 5 << "call me" << ok;
    QTest::newRow("msn unchecked") << "text" << 3 << "!" << ok;
}

void ExchangesTest::feedbackChecks()
{
    QFETCH(QString, content);
    QFETCH(int, kind);
    QFETCH(QString, contact);
    QFETCH(QString, message);
    QCOMPARE(Feedback::Check({content, contact, kind}), message);
}

void ExchangesTest::feedbackPayload()
{
    const Feedback::SystemInfo info{"  Debian GNU/Linux 12 (bookworm) 6.1.0 ", "RAM: 6144 MB", "64",
                                    "   Intel(R) Xeon(R) CPU"};
    const std::string text =
        Feedback::BuildPayload({QStringLiteral(" 打不开 "), QStringLiteral("12345"), 0}, info,
                               "AABBCCDDEEFF|001122334455", "2014-05-06 09:03:07");
    const std::string expected =
        R"({"appid":"18","appversion":"1.0.2.0","contact":"QQ%EF%BC%9A12345",)"
        R"("content":"%E6%89%93%E4%B8%8D%E5%BC%80","cpu":"Intel%28R%29+Xeon%28R%29+CPU",)"
        R"("memory":"RAM%3A+6144+MB","os":"Debian+GNU%2FLinux+12+%28bookworm%29+6.1.0+64",)"
        R"("password":"AABBCCDDEEFF|001122334455","time":")" +
        Envelope::Md5HexUpper("2014-05-06 09:03:07") +
        R"(","username":"AABBCCDDEEFF|001122334455"})" + "\n";
    QCOMPARE(text, expected);
}

void ExchangesTest::feedbackExchange_data()
{
    QTest::addColumn<int>("target"); // 0 feedback service, 1 nothing listening, 2 wrong path
    QTest::addColumn<QString>("contact");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("length"); // characters of text added to the feedback
    QTest::newRow("accepted") << 0 << "10001" << true << OnlineMessages::kFeedbackAccepted << 0;
    QTest::newRow("no transfer") << 1 << "10002" << false << OnlineMessages::kFeedbackNetworkError
                                 << 0;
    QTest::newRow("not 200") << 2 << "10003" << false << OnlineMessages::kFeedbackDataError << 0;
    QTest::newRow("checks first") << 0 << "bad" << false << OnlineMessages::kFeedbackBadQq << 0;
    // Enciphered, its form body is far above the 8 KiB an HTTP library refuses by default.
    QTest::newRow("a long description")
        << 0 << "10004" << true << OnlineMessages::kFeedbackAccepted << 3000;
}

void ExchangesTest::feedbackExchange()
{
    QFETCH(int, target);
    QFETCH(QString, contact);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    QFETCH(int, length);
    const std::string base = target == 0   ? m_services->BaseUrl()
                             : target == 1 ? DeadBaseUrl()
                                           : m_services->BaseUrl() + "/clientlogin";
    CNetworkClient client;
    const QString content = QStringLiteral("导出后乱码 ") + contact + QString(length, u'字');
    const Feedback::Outcome outcome =
        Feedback::Submit(client, base, {content, contact, 0}, Feedback::SystemInfo::Collect(),
                         MachineInfo::GetMacAddressList().toStdString());
    QCOMPARE(outcome.accepted, accepted);
    QCOMPARE(outcome.message, message);
    QByteArray listing;
    QCOMPARE(m_services->Run({"feedback"}, &listing), 0);
    QCOMPARE(listing.contains(content.toUtf8()), accepted);
    if (accepted)
        QVERIFY(listing.contains(QStringLiteral("QQ：10001").toUtf8()));
}

QTEST_GUILESS_MAIN(ExchangesTest)
#include "tst_exchanges.moc"
