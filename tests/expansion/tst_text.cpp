#include "FileText.h"
#include "Gbk.h"
#include "TextRules.h"
#include "Utf8.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

class TestText : public QObject {
    Q_OBJECT
private slots:
    void gbkEncode_data();
    void gbkEncode();
    void encodersMatchQtOverTheBmp_data();
    void encodersMatchQtOverTheBmp();
    void encodeSurrogates_data();
    void encodeSurrogates();
    void gbkCanEncode_data();
    void gbkCanEncode();
    void decode_data();
    void decode();
    void decodeKeywordFile_data();
    void decodeKeywordFile();
    void trim_data();
    void trim();
    void lineEnds();
};

void TestText::gbkEncode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << u"abc 123\r\n"_qs << QByteArray("abc 123\r\n");
    QTest::newRow("chinese") << u"手机电脑"_qs << QByteArray::fromHex("cad6bbfab5e7c4d4");
    QTest::newRow("keyword mark") << u"主词+地域"_qs << QByteArray::fromHex("d6f7b4ca2bb5d8d3f2");
    QTest::newRow("full-width punctuation") << u"！？："_qs << QByteArray::fromHex("a3a1a3bfa3ba");
    QTest::newRow("euro is one byte in cp936") << u"€"_qs << QByteArray::fromHex("80");
    QTest::newRow("unrepresentable BMP becomes ?") << u"\u0E01"_qs << QByteArray("?");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestText::gbkEncode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Gbk::Encode(text), bytes);
}

namespace {

QByteArray EncodeUtf8(QStringView text)
{
    QByteArray out(Utf8::kMaxBytesPerUnit * text.size(), Qt::Uninitialized);
    out.truncate(Utf8::EncodeTo(text, out.data()) - out.constData());
    return out;
}

} // namespace

// The table encoders against Qt's own: the GBK codec (encoding the whole plane at once and unit
// by unit, as the codec was asked before the table was made) and QString::toUtf8().
void TestText::encodersMatchQtOverTheBmp_data()
{
    QTest::addColumn<bool>("gbk");
    QTest::newRow("gbk") << true;
    QTest::newRow("utf-8") << false;
}

void TestText::encodersMatchQtOverTheBmp()
{
    QFETCH(bool, gbk);
    QStringEncoder icu("GBK");
    const auto reference = [&](QStringView text) {
        if (!gbk)
            return text.toUtf8();
        const QByteArray bytes = icu.encode(text);
        icu.resetState();
        return bytes;
    };
    const auto ours = [&](QStringView text) { return gbk ? Gbk::Encode(text) : EncodeUtf8(text); };
    QString plane;
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (!QChar::isSurrogate(c))
            plane += QChar(char16_t(c));
    }
    QByteArray unitByUnit;
    for (const QChar c : plane) {
        const QByteArray bytes = ours(QStringView(&c, 1));
        if (bytes != reference(QStringView(&c, 1)))
            QFAIL(qPrintable(u"U+%1"_qs.arg(c.unicode(), 4, 16, QLatin1Char('0'))));
        unitByUnit += bytes;
    }
    QCOMPARE(ours(plane), reference(plane));
    QCOMPARE(ours(plane), unitByUnit);
}

// Surrogates are the units the tables leave to code: a pair is one character, a lone one '?'.
void TestText::encodeSurrogates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("gbk");
    const QChar high(0xD83D), low(0xDE00);
    QTest::newRow("pair") << (u"a"_qs + high + low + u"b"_qs) << QByteArray("a?b");
    QTest::newRow("pair at the end") << (u"手"_qs + high + low) << QByteArray("\xCA\xD6?");
    QTest::newRow("lone high at the end") << (u"a"_qs + high) << QByteArray("a?");
    QTest::newRow("lone high before a letter") << (high + u"a"_qs) << QByteArray("?a");
    QTest::newRow("lone low") << (u"a"_qs + low + u"b"_qs) << QByteArray("a?b");
    QTest::newRow("low then high") << (QString(low) + high) << QByteArray("??");
    QTest::newRow("two highs then a low") << (QString(high) + high + low) << QByteArray("??");
}

void TestText::encodeSurrogates()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, gbk);
    QCOMPARE(Gbk::Encode(text), gbk);
    QCOMPARE(EncodeUtf8(text), text.toUtf8());
}

void TestText::gbkCanEncode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("can");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("ascii with a literal ?") << u"what? 1+2"_qs << true;
    QTest::newRow("chinese and full-width") << u"主词＋北京　哪家强！"_qs << true;
    QTest::newRow("euro") << u"€"_qs << true;
    QTest::newRow("emoji") << u"主词😀"_qs << false;
    QTest::newRow("thai") << u"主词\u0E01"_qs << false;
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << false;
    QTest::newRow("replacement character") << u"\uFFFD"_qs << false;
}

void TestText::gbkCanEncode()
{
    QFETCH(QString, text);
    QFETCH(bool, can);
    QCOMPARE(Gbk::CanEncode(text), can);
}

void TestText::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    const QString lines = u"手机\r\n电脑"_qs;
    QTest::newRow("gbk") << QByteArray::fromHex("cad6bbfa0d0ab5e7c4d4") << int(FileText::Kind::Ansi)
                         << lines;
    QTest::newRow("utf-8 with mark")
        << (QByteArray("\xEF\xBB\xBF") + lines.toUtf8()) << int(FileText::Kind::Utf8) << lines;
    QTest::newRow("utf-16 le") << QByteArray::fromHex("fffe4b623a670d000a003575")
                               << int(FileText::Kind::Utf16Le) << u"手机\r\n电"_qs;
    QTest::newRow("utf-16 be") << QByteArray::fromHex("feff624b673a000d000a7535")
                               << int(FileText::Kind::Utf16Be) << u"手机\r\n电"_qs;
    QTest::newRow("gbk cut at zero byte")
        << QByteArray("ab\0cd", 5) << int(FileText::Kind::Ansi) << u"ab"_qs;
    QTest::newRow("utf-16 cut at zero unit")
        << QByteArray::fromHex("fffe4b6200003a67") << int(FileText::Kind::Utf16Le) << u"手"_qs;
    QTest::newRow("mark only") << QByteArray("\xEF\xBB\xBF") << int(FileText::Kind::Utf8)
                               << QString();
    // An unfinished lead byte at the end is malformed like any other: it never just vanishes.
    QTest::newRow("shorter than a mark")
        << QByteArray("\xEF") << int(FileText::Kind::Ansi) << u"\uFFFD"_qs;
}

// Keyword files read text without a mark as UTF-8 when it is valid UTF-8 with non-ASCII bytes.
void TestText::decodeKeywordFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("utf-8 without mark")
        << u"手机\r\n电脑"_qs.toUtf8() << int(FileText::Kind::Utf8) << u"手机\r\n电脑"_qs;
    QTest::newRow("gbk that is no utf-8") << QByteArray::fromHex("cad6bbfa0d0ab5e7c4d4")
                                          << int(FileText::Kind::Ansi) << u"手机\r\n电脑"_qs;
    QTest::newRow("ascii only") << QByteArray("ab\r\ncd") << int(FileText::Kind::Ansi)
                                << u"ab\r\ncd"_qs;
    const QByteArray cut = u"手机"_qs.toUtf8().chopped(1);
    QTest::newRow("utf-8 cut inside a character is read as gbk")
        << cut << int(FileText::Kind::Ansi) << Gbk::Decode(cut);
    for (const char* hex : {"eda080", "c0af", "f4908080"}) // surrogate, overlong, past U+10FFFF
        QTest::newRow(hex) << QByteArray::fromHex(hex) << int(FileText::Kind::Ansi)
                           << Gbk::Decode(QByteArray::fromHex(hex));
    QTest::newRow("utf-8 up to a zero byte, junk after it")
        << (u"手"_qs.toUtf8() + QByteArray("\0\xff", 2)) << int(FileText::Kind::Utf8) << u"手"_qs;
    QTest::newRow("utf-8 mark still wins") << (QByteArray("\xEF\xBB\xBF") + u"机"_qs.toUtf8())
                                           << int(FileText::Kind::Utf8) << u"机"_qs;
}

void TestText::decodeKeywordFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(QString, text);
    const auto unmarked = FileText::Unmarked::Utf8WhenValid;
    QCOMPARE(int(FileText::DetectKind(bytes, unmarked)), kind);
    QCOMPARE(FileText::Decode(bytes, unmarked), text);
}

void TestText::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QCOMPARE(int(FileText::DetectKind(bytes)), kind);
    QCOMPARE(FileText::Decode(bytes), text);
}

void TestText::trim_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("spaces and tabs") << u" \t手机 \t"_qs << u"手机"_qs;
    QTest::newRow("line ends") << u"\r\n手机\r\n"_qs << u"手机"_qs;
    QTest::newRow("ideographic space") << u"\u3000手机\u3000"_qs << u"手机"_qs;
    QTest::newRow("inner space kept") << u" 北京 酒店 "_qs << u"北京 酒店"_qs;
    QTest::newRow("only white space") << u" \r\n\t "_qs << QString();
}

void TestText::trim()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(TextRules::Trim(in), out);
}

void TestText::lineEnds()
{
    QCOMPARE(TextRules::ToCrLf(u"a\nb\r\nc\n"_qs), u"a\r\nb\r\nc\r\n"_qs);
    QCOMPARE(TextRules::FromCrLf(u"a\r\nb\r\nc\rd"_qs), u"a\nb\nc\rd"_qs);
}

QTEST_APPLESS_MAIN(TestText)
#include "tst_text.moc"
