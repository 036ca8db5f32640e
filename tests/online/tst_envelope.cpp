#include "Envelope.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

QByteArray Bytes(const std::string& text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace

class EnvelopeTest : public QObject {
    Q_OBJECT
private slots:
    void desKnownAnswers_data();
    void desKnownAnswers();
    void md5KnownAnswers_data();
    void md5KnownAnswers();
    void padding_data();
    void padding();
    void decrypt_data();
    void decrypt();
    void matchesOpensslCommand_data();
    void matchesOpensslCommand();
    void urlEncode_data();
    void urlEncode();
    void signInPayload();
    void templatePayload_data();
    void templatePayload();
    void localTimeForm();
};

void EnvelopeTest::desKnownAnswers_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QString>("cipher");
    QTest::newRow("textbook") << QByteArray::fromHex("133457799BBCDFF1")
                              << QByteArray::fromHex("0123456789ABCDEF") << "85E813540F0AB405";
    QTest::newRow("FIPS 81 ECB") << QByteArray::fromHex("0123456789ABCDEF")
                                 << QByteArray("Now is the time for all ")
                                 << "3FA40E8A984D48156A271787AB8883F9893D51EC4B563B53";
    QTest::newRow("weak key, zero block")
        << QByteArray::fromHex("0101010101010101") << QByteArray::fromHex("95F8A5E5DD31D900")
        << "8000000000000000";
}

void EnvelopeTest::desKnownAnswers()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QString, cipher);
    QCOMPARE(QString::fromStdString(Envelope::EncryptToHex(key.toStdString(), plain.toStdString())),
             cipher);
    // Decryption gives the text back up to the zero padding.
    const qsizetype zero = plain.indexOf('\0');
    QCOMPARE(Bytes(Envelope::DecryptFromHex(key.toStdString(), cipher.toStdString())),
             zero < 0 ? plain : plain.left(zero));
}

void EnvelopeTest::md5KnownAnswers_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("digest");
    QTest::newRow("empty") << QByteArray("") << "D41D8CD98F00B204E9800998ECF8427E";
    QTest::newRow("a") << QByteArray("a") << "0CC175B9C0F1B6A831C399E269772661";
    QTest::newRow("abc") << QByteArray("abc") << "900150983CD24FB0D6963F7D28E17F72";
    QTest::newRow("message digest")
        << QByteArray("message digest") << "F96B697D7CB7938D525A2F31AAF161D0";
    QTest::newRow("alphabet") << QByteArray("abcdefghijklmnopqrstuvwxyz")
                              << "C3FCD3D76192E4007DFB496CCA67E13B";
    QTest::newRow("alphanumeric")
        << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
        << "D174AB98D277D9F5A5611C2C9F419D9F";
    QTest::newRow("digits x8") << QByteArray("1234567890").repeated(8)
                               << "57EDF4A22BE3C955AC49DA2E2107B67A";
}

void EnvelopeTest::md5KnownAnswers()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, digest);
    QCOMPARE(QString::fromStdString(Envelope::Md5HexUpper(input.toStdString())), digest);
}

void EnvelopeTest::padding_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("hexDigits");
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("one byte") << 1 << 16;
    QTest::newRow("one block") << 8 << 16;
    QTest::newRow("one more") << 9 << 32;
    QTest::newRow("two blocks") << 16 << 32;
}

void EnvelopeTest::padding()
{
    QFETCH(int, length);
    QFETCH(int, hexDigits);
    const std::string plain(size_t(length), 'x');
    const std::string hex = Envelope::EncryptToHex(Envelope::ACCOUNT_KEY, plain);
    QCOMPARE(int(hex.size()), hexDigits);
    QVERIFY(hex.find_first_not_of("0123456789ABCDEF") == std::string::npos);
    QCOMPARE(Envelope::DecryptFromHex(Envelope::ACCOUNT_KEY, hex), plain);
}

void EnvelopeTest::decrypt_data()
{
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<QByteArray>("expected");
    const std::string key(Envelope::ACCOUNT_KEY);
    const auto enc = [&](const std::string& t) { return Bytes(Envelope::EncryptToHex(key, t)); };
    // A zero byte cuts its own block only; the next block is still appended.
    QTest::newRow("zero inside a block")
        << enc(std::string("abc\0defgHIJKLMNO", 16)) << QByteArray("abcHIJKLMNO");
    QTest::newRow("odd last digit ignored") << enc("abcdefgh") + "7" << QByteArray("abcdefgh");
    QTest::newRow("lower-case digits") << enc("sign in").toLower() << QByteArray("sign in");
    QTest::newRow("error page is unreadable")
        << QByteArray("<html>404 Not Found</html>") << QByteArray();
    QTest::newRow("partial block ignored") << enc("abcdefgh") + "0011" << QByteArray("abcdefgh");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void EnvelopeTest::decrypt()
{
    QFETCH(QByteArray, hex);
    QFETCH(QByteArray, expected);
    QCOMPARE(Bytes(Envelope::DecryptFromHex(Envelope::ACCOUNT_KEY, hex.toStdString())), expected);
}

void EnvelopeTest::matchesOpensslCommand_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("account key, sign-in object")
        << QByteArray(Envelope::ACCOUNT_KEY.data())
        << QByteArray(R"({"appversion":"1.0.2.0","password":"X","time":"Y","username":"a+b"})"
                      "\n");
    QTest::newRow("notice key uses eight bytes")
        << QByteArray(Envelope::NOTICE_KEY.data()) << QByteArray(R"({"username":"","appid":"18"})");
    QTest::newRow("reply-time key, UTF-8")
        << QByteArray(Envelope::REPLY_TIME_KEY.data()) << QByteArray("时间 nonce");
}

void EnvelopeTest::matchesOpensslCommand()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    const QString openssl = QStandardPaths::findExecutable("openssl");
    if (openssl.isEmpty())
        QSKIP("openssl command not installed");
    QByteArray padded = plain;
    padded.append(QByteArray((8 - plain.size() % 8) % 8, '\0'));
    QProcess process;
    process.start(openssl, {"enc", "-des-ecb", "-nopad", "-provider", "legacy", "-provider",
                            "default", "-K", QString::fromLatin1(key.left(8).toHex())});
    QVERIFY(process.waitForStarted());
    process.write(padded);
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished());
    if (process.exitCode() != 0)
        QSKIP("openssl cannot run single DES here (legacy provider missing)");
    const QByteArray expected = process.readAllStandardOutput().toHex().toUpper();
    QCOMPARE(Bytes(Envelope::EncryptToHex(key.toStdString(), plain.toStdString())), expected);
}

void EnvelopeTest::urlEncode_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("space and tilde") << QByteArray("a b~") << "a+b%7E";
    QTest::newRow("e acute") << QByteArray("\xC3\xA9") << "%C3%A9";
    QTest::newRow("kept") << QByteArray("AZaz09-._") << "AZaz09-._";
    QTest::newRow("reserved") << QByteArray("*%+&=/:") << "%2A%25%2B%26%3D%2F%3A";
    QTest::newRow("chinese") << QByteArray("主词") << "%E4%B8%BB%E8%AF%8D";
    QTest::newRow("empty") << QByteArray() << "";
}

void EnvelopeTest::urlEncode()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, encoded);
    QCOMPARE(QString::fromStdString(Envelope::UrlEncode(input.toStdString())), encoded);
    QCOMPARE(Bytes(Envelope::UrlDecode(encoded.toStdString())), input);
}

void EnvelopeTest::signInPayload()
{
    // Digests cross-checked with Qt's own MD5.
    const auto md5 = [](const QByteArray& b) {
        return QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex().toUpper();
    };
    const QString name = QStringLiteral("张三%x y");
    const QString digest = QString::fromLatin1(md5("secret"));
    const Envelope::SignInPayload payload =
        Envelope::BuildSignInPayloadAt(name, digest, "2014-05-06 09:03:07");
    const QByteArray nonce = md5("2014-05-06 09:03:07");
    QCOMPARE(Bytes(payload.timeNonce), nonce);
    const QByteArray check = md5((name + "53_" + digest + "06_" + nonce + "B9").toUtf8());
    const QByteArray expected = R"({"appversion":"1.0.2.0","password":")" + check +
                                R"(","time":")" + nonce +
                                R"(","username":"%E5%BC%A0%E4%B8%89%25x+y"})" + "\n";
    QCOMPARE(Bytes(payload.text), expected);
}

void EnvelopeTest::templatePayload_data()
{
    QTest::addColumn<QString>("tmpl");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << QString::fromStdString(std::string(Envelope::kStartTemplate))
                           << QStringList{"AABBCCDDEEFF", "AABBCCDDEEFF", "2014-05-06 09:03:07",
                                          "1.0.2.0", "18"}
                           << R"({"username":"AABBCCDDEEFF","password":"AABBCCDDEEFF","time":)"
                              R"("2014-05-06 09:03:07","appid":"18","version":"1.0.2.0"})";
    QTest::newRow("exit, no cards") << QString::fromStdString(std::string(Envelope::kExitTemplate))
                                    << QStringList{"", "", "t", "42", "18"}
                                    << R"({"username":"","password":"","time":"t","appid":"18",)"
                                       R"("degreeid":"42"})";
    QTest::newRow("dollar and hash in a value") << "${0}#" << QStringList{"a$b#c"} << "{a{b}c}";
}

void EnvelopeTest::templatePayload()
{
    QFETCH(QString, tmpl);
    QFETCH(QStringList, values);
    QFETCH(QString, text);
    std::vector<std::string> v;
    for (const QString& value : values)
        v.push_back(value.toStdString());
    QCOMPARE(QString::fromStdString(Envelope::BuildTemplatePayload(tmpl.toStdString(), v)), text);
}

void EnvelopeTest::localTimeForm()
{
    const QString now = QString::fromStdString(Envelope::LocalTimeString());
    QVERIFY2(QDateTime::fromString(now, "yyyy-MM-dd HH:mm:ss").isValid(), qPrintable(now));
}

QTEST_GUILESS_MAIN(EnvelopeTest)
#include "tst_envelope.moc"
