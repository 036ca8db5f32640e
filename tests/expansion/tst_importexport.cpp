#include "Gbk.h"
#include "KeywordImport.h"
#include "ResultExport.h"
#include "SheetReadBack.h"
#include "TestDevice.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <optional>

#include <sys/stat.h>

using namespace TestFiles;

namespace {

using Status = KeywordImport::Status;

QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write test file");
    f.write(bytes);
    return path;
}

QByteArray Utf16(const QString& text, bool littleEndian)
{
    QByteArray out(littleEndian ? "\xFF\xFE" : "\xFE\xFF");
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
    }
    return out;
}

} // namespace

class TestImportExport : public QObject {
    Q_OBJECT
private slots:
    void extension_data();
    void extension();
    void import_data();
    void import();
    void importLineCap();
    void importFailures_data();
    void importFailures();
    void importRefusesWhatIsNotText_data();
    void importRefusesWhatIsNotText();
    void messages();
    void clipboardText();
    void exportTarget_data();
    void exportTarget();
    void exportFile();
    void exportFormatsReadBack_data();
    void exportFormatsReadBack();
    void exportToUnwritablePath();
    void proposedName();

private:
    QTemporaryDir m_dir;
};

void TestImportExport::extension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("txt") << u"/a/keywords.txt"_qs << true;
    QTest::newRow("csv") << u"/a/keywords.csv"_qs << true;
    QTest::newRow("upper case refused") << u"/a/keywords.TXT"_qs << false;
    QTest::newRow("no extension") << u"/a/keywords"_qs << false;
    QTest::newRow("dot in folder only") << u"/a.txt/keywords"_qs << false;
    QTest::newRow("double extension") << u"/a/k.csv.txt"_qs << true;
    QTest::newRow("other") << u"/a/k.xlsx"_qs << false;
}

void TestImportExport::extension()
{
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    QCOMPARE(KeywordImport::HasAcceptedExtension(path), accepted);
}

void TestImportExport::import_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("boxText");
    const QString lines = u"手机\r\n电脑\r\n"_qs;
    const QString same = u"手机\r\n电脑"_qs;
    QTest::newRow("gbk") << QByteArray::fromHex("cad6bbfa0d0ab5e7c4d4") << lines;
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF" + same.toUtf8()) << lines;
    QTest::newRow("utf-8 without mark") << same.toUtf8() << lines;
    QTest::newRow("invalid utf-8 stays gbk: a gbk file whose bytes are not utf-8")
        << QByteArray::fromHex("d6d0cec40d0ab5e7c4d4") << u"中文\r\n电脑\r\n"_qs;
    QTest::newRow("utf-16 le") << Utf16(same, true) << lines;
    QTest::newRow("utf-16 be") << Utf16(same, false) << lines;
    QTest::newRow("LF-only line ends") << QByteArray::fromHex("cad6bbfa0ab5e7c4d40a") << lines;
    QTest::newRow("lone CR does not split") << QByteArray("a\rb\r\nc") << u"a\rb\r\nc\r\n"_qs;
    QTest::newRow("blank lines dropped, spaces-only line kept empty")
        << QByteArray("a\r\n\r\n\r\n  \r\nb") << u"a\r\n\r\nb\r\n"_qs;
    QTest::newRow("csv line is one keyword")
        << Gbk::Encode(u"手机,电脑\r\n\"x\",y"_qs) << u"手机,电脑\r\n\"x\",y\r\n"_qs;
    QTest::newRow("outer white space removed")
        << QByteArray("  \r\n  a  \r\n b \r\n  ") << u"a\r\nb\r\n"_qs;
}

void TestImportExport::import()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, boxText);
    const auto result = KeywordImport::ReadFile(Write(m_dir, u"k.txt"_qs, bytes));
    QCOMPARE(result.status, Status::Ok);
    QCOMPARE(result.BoxText(), boxText);
}

void TestImportExport::importLineCap()
{
    QByteArray bytes;
    for (int i = 1; i <= 600; ++i)
        bytes += QByteArray::number(i) + "\r\n";
    const QString path = Write(m_dir, u"many.txt"_qs, bytes);
    const auto capped = KeywordImport::ReadFile(path);
    QCOMPARE(capped.keywords.size(), 500);
    QCOMPARE(capped.keywords.last(), u"500"_qs);
    QVERIFY(capped.BoxText().endsWith(u"499\r\n500\r\n"));
    QCOMPARE(KeywordImport::ReadFile(path, std::numeric_limits<qsizetype>::max()).keywords.size(),
             600);
}

void TestImportExport::importFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Status>("status");
    QTest::newRow("upper-case extension")
        << u"k.TXT"_qs << QByteArray("a") << Status::WrongExtension;
    QTest::newRow("missing file") << u"absent.txt"_qs << QByteArray() << Status::PathUnreadable;
    QTest::newRow("a folder") << u"folder.txt"_qs << QByteArray() << Status::PathUnreadable;
    QTest::newRow("only spaces and line ends")
        << u"blank.txt"_qs << QByteArray("  \r\n \r\n\t") << Status::NoContent;
    QTest::newRow("empty file") << u"empty.csv"_qs << QByteArray("") << Status::NoContent;
    QTest::newRow("mark only") << u"mark.txt"_qs << QByteArray("\xFF\xFE") << Status::NoContent;
    // None of these may block or exhaust the reader.
    QTest::newRow("a pipe") << u"fifo.txt"_qs << QByteArray() << Status::PathUnreadable;
    QTest::newRow("a device") << u"device.txt"_qs << QByteArray() << Status::PathUnreadable;
    QTest::newRow("past the size cap") << u"huge.txt"_qs << QByteArray() << Status::TooLarge;
}

void TestImportExport::importFailures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(Status, status);
    QString path = m_dir.filePath(name);
    std::optional<TestDevice> device;
    if (name == u"folder.txt") {
        QVERIFY(QDir(m_dir.path()).mkpath(name));
    } else if (name == u"fifo.txt") {
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (name == u"device.txt") {
        device.emplace(TestDevice::Kind::Zero);
        if (!device->IsValid())
            QSKIP(TestDevice::SkipReason());
        QVERIFY(QFile::link(device->Path(), path));
    } else if (name == u"huge.txt") {
        QFile huge(path); // sparse: no disk space is used
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(KeywordImport::kMaxFileBytes + 1));
    } else if (name != u"absent.txt") {
        path = Write(m_dir, name, bytes);
    }
    const auto result = KeywordImport::ReadFile(path);
    QCOMPARE(result.status, status);
    QVERIFY(result.keywords.isEmpty());
}

// A binary file used to become one garbage keyword (everything up to its first zero byte); it is
// refused whole now, with the first line that is not text.
void TestImportExport::importRefusesWhatIsNotText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("badLine"); // 0: the file is text
    QTest::newRow("zero byte first") << QByteArray("\0abc", 4) << 1;
    QTest::newRow("zero byte on line 2, once read up to it")
        << QByteArray("a\r\nb\0c\r\nd", 9) << 2;
    QTest::newRow("zero byte on line 3") << QByteArray("a\r\nb\r\nc\0d", 8) << 3;
    QTest::newRow("picture header") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << 2;
    QTest::newRow("control character") << QByteArray("手机\x01") << 1;
    QTest::newRow("bytes that are no GBK") << QByteArray("\xb0\xa1\n\x81\x20") << 2;
    QTest::newRow("broken UTF-8 behind a mark") << QByteArray("\xEF\xBB\xBF"
                                                              "a\n\xE6\x89")
                                                << 2;
    QTest::newRow("UTF-16 with a zero unit") << QByteArray("\xFF\xFE"
                                                           "a\0\n\0\0\0",
                                                           8)
                                             << 2;
    QTest::newRow("UTF-16 cut in the middle of a unit") << QByteArray("\xFF\xFE"
                                                                      "a\0b",
                                                                      5)
                                                        << 1;
    QTest::newRow("tabs, page breaks and CR LF are text") << QByteArray("a\tb\r\n\x0c\r\nc") << 0;
    QTest::newRow("GBK text") << Gbk::Encode(u"手机\r\n电脑"_qs) << 0;
}

void TestImportExport::importRefusesWhatIsNotText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, badLine);
    const auto result = KeywordImport::ReadFile(Write(m_dir, u"binary.txt"_qs, bytes));
    QCOMPARE(result.status, badLine ? Status::NotText : Status::Ok);
    QCOMPARE(result.badLine, badLine);
    if (badLine)
        QVERIFY(result.keywords.isEmpty());
}

void TestImportExport::messages()
{
    QCOMPARE(KeywordImport::MessageText(Status::WrongExtension), u"文件扩展名不正确"_qs);
    QCOMPARE(KeywordImport::MessageText(Status::PathUnreadable),
             u"导入文件路径错误或文件不可读"_qs);
    QCOMPARE(KeywordImport::MessageText(Status::CannotRead), u"无法导入的文档"_qs);
    QCOMPARE(KeywordImport::MessageText(Status::NoContent), u"该文档无内容"_qs);
    QCOMPARE(KeywordImport::MessageText(Status::NoKeywords), u"导入关键词为空！"_qs);
    QVERIFY(KeywordImport::MessageText(Status::TooLarge).contains(u"256MB"));
    QVERIFY(KeywordImport::MessageText(Status::NotText).startsWith(u"该文件不是文本文件"));
    QCOMPARE(KeywordImport::MessageTitle(Status::NotText), u"提示"_qs);
    QCOMPARE(KeywordImport::MessageTitle(Status::NoContent), u"提示"_qs);
    QCOMPARE(KeywordImport::MessageTitle(Status::CannotRead), u"提示"_qs);
    QVERIFY(KeywordImport::MessageTitle(Status::WrongExtension).isEmpty());
}

void TestImportExport::clipboardText()
{
    QCOMPARE(ResultExport::ClipboardText({u"a"_qs, QString(), u"手机"_qs, u"c"_qs}),
             u"a\r\n手机\r\nc\r\n"_qs);
    QCOMPARE(ResultExport::ClipboardText({}), QString());
}

void TestImportExport::exportTarget_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<ResultExport::Format>("format");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("shown"); // as the question after the export names it
    const auto txt = ResultExport::Format::Txt, csv = ResultExport::Format::Csv,
               xlsx = ResultExport::Format::Xlsx;
    QTest::newRow("proposed name")
        << u"/e/2014-05-06_13-45-10"_qs << txt << u"/e/2014-05-06_13-45-10.txt"_qs << u"/e"_qs
        << u"2014-05-06_13-45-10.txt"_qs;
    QTest::newRow("csv name as text")
        << u"/e/list.csv"_qs << txt << u"/e/list.csv.txt"_qs << u"/e"_qs << u"list.csv.txt"_qs;
    QTest::newRow("already txt") << u"/e/a.txt"_qs << txt << u"/e/a.txt.txt"_qs << u"/e"_qs
                                 << u"a.txt.txt"_qs;
    QTest::newRow("csv, extension added")
        << u"/e/list"_qs << csv << u"/e/list.csv"_qs << u"/e"_qs << u"list.csv"_qs;
    QTest::newRow("csv, extension kept in any case")
        << u"/e/list.CSV"_qs << csv << u"/e/list.CSV"_qs << u"/e"_qs << u"list.csv"_qs;
    QTest::newRow("xlsx, extension added")
        << u"/e/a.txt"_qs << xlsx << u"/e/a.txt.xlsx"_qs << u"/e"_qs << u"a.txt.xlsx"_qs;
    QTest::newRow("xlsx, extension kept")
        << u"/e/b.xlsx"_qs << xlsx << u"/e/b.xlsx"_qs << u"/e"_qs << u"b.xlsx"_qs;
}

void TestImportExport::exportTarget()
{
    QFETCH(QString, chosen);
    QFETCH(ResultExport::Format, format);
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, shown);
    const auto target = ResultExport::TargetFor(chosen, format);
    QCOMPARE(target.path, path);
    QCOMPARE(target.folder, folder);
    QVERIFY2(
        ResultExport::OpenQuestion(target).startsWith(u"成功导出文件 [ "_qs + shown + u" ]"_qs),
        qPrintable(ResultExport::OpenQuestion(target)));
}

namespace {

QJsonArray Rows(const QStringList& cells)
{
    QJsonArray rows;
    for (const QString& c : cells)
        rows.append(QJsonArray{c});
    return rows;
}

} // namespace

// CSV and XLSX exports as a spreadsheet or an upload tool reads them: a header row, then one
// phrase a row, whatever commas, quotes or line breaks it holds.
void TestImportExport::exportFormatsReadBack_data()
{
    QTest::addColumn<ResultExport::Format>("format");
    QTest::newRow("csv") << ResultExport::Format::Csv;
    QTest::newRow("xlsx") << ResultExport::Format::Xlsx;
}

void TestImportExport::exportFormatsReadBack()
{
    QFETCH(ResultExport::Format, format);
    const QStringList phrases{u"手机"_qs, u"a,b"_qs, u"他说\"好\""_qs, u"两\n行"_qs, u"a😀"_qs};
    const auto target = ResultExport::TargetFor(m_dir.filePath(u"formats"_qs), format);
    QVERIFY(ResultExport::WriteFile(target.path, phrases + QStringList{QString()}, format));
    QCOMPARE(ReadBackSheet(target.path), Rows(QStringList{u"关键词"_qs} + phrases));
    if (format == ResultExport::Format::Csv) {
        QCOMPARE(ReadAll(target.path).left(3), QByteArray("\xEF\xBB\xBF"));
        QVERIFY(ReadAll(target.path).contains("\r\n\"a,b\"\r\n\"\xE4\xBB\x96"));
    }

    // Two exports to one name at once each build their file apart: one of them wins, whole.
    QStringList many;
    for (int i = 0; i < 50000; ++i)
        many.append(u"北京空调哪家强%1"_qs.arg(i));
    const QString shared = m_dir.filePath(u"twice."_qs + ResultExport::ExtensionOf(format));
    auto other = QtConcurrent::run([&] { return ResultExport::WriteFile(shared, many, format); });
    QVERIFY(ResultExport::WriteFile(shared, many, format));
    QVERIFY(other.result());
    QCOMPARE(ReadBackSheet(shared).size(), many.size() + 1);
    QCOMPARE(QDir(m_dir.path())
                 .entryList(QDir::Hidden | QDir::Files)
                 .filter(QFileInfo(shared).fileName()),
             QStringList{QFileInfo(shared).fileName()});

    // A failed export leaves an older file of the name as it was.
    const QByteArray before = ReadAll(target.path);
    QVERIFY(!ResultExport::WriteFile(m_dir.filePath(u"no/such/folder/x"_qs), phrases, format));
    QCOMPARE(ReadAll(target.path), before);
}

void TestImportExport::exportFile()
{
    const auto target = ResultExport::TargetFor(m_dir.filePath(u"list.csv"_qs));
    const QString longPhrase(700, QChar(u'词'));
    QVERIFY(ResultExport::WriteFile(target.path, {u"手机"_qs, QString(), u"a😀"_qs, longPhrase}));
    QCOMPARE(ReadAll(target.path),
             QByteArray::fromHex("cad6bbfa0d0a") + "a?\r\n" + Gbk::Encode(longPhrase) + "\r\n");
    QCOMPARE(ResultExport::OpenQuestion(target), u"成功导出文件 [ list.csv.txt ] \r\n到 [ "_qs +
                                                     QDir::toNativeSeparators(m_dir.path()) +
                                                     u" ] \r\n需要现在打开该文件吗 ？"_qs);

    QVERIFY(ResultExport::WriteFile(target.path, {}));
    QCOMPARE(ReadAll(target.path), QByteArray());
}

void TestImportExport::exportToUnwritablePath()
{
    QVERIFY(!ResultExport::WriteFile(m_dir.filePath(u"no/such/folder/x.txt"_qs), {u"a"_qs}));
    QVERIFY(!ResultExport::WriteFile(m_dir.path(), {u"a"_qs}));
}

void TestImportExport::proposedName()
{
    const QDateTime t(QDate(2014, 5, 6), QTime(13, 45, 10));
    QCOMPARE(ResultExport::ProposedFileName(t), u"2014-05-06_13-45-10"_qs);
}

QTEST_APPLESS_MAIN(TestImportExport)
#include "tst_importexport.moc"
