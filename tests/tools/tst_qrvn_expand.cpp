#include "Gbk.h"
#include "SheetReadBack.h"
#include "TestDevice.h"
#include "TestDisk.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <fcntl.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

using namespace TestFiles;

// Drives the real qrvn-expand executable: exit status, the one-line error, the bytes written.
class TestQrvnExpand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void run_data();
    void run();
    void badInput_data();
    void badInput();
    void writeFailures_data();
    void writeFailures();
    void specialOutputs_data();
    void specialOutputs();
    void help();
    void formats();
    void structure_data();
    void structure();

private:
    struct Outcome {
        int status;
        QByteArray out;
        QByteArray err;
    };
    Outcome Expand(QStringList args) const;
    // The exit status when standard output is a pipe whose reader has gone.
    int ExpandIntoClosedPipe(const QStringList& args) const;
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString m_tool;
};

void TestQrvnExpand::initTestCase()
{
    m_tool = qEnvironmentVariable("QRVN_BIN_DIR") + u"/qrvn-expand"_qs;
    QVERIFY2(QFile::exists(m_tool), qPrintable(m_tool));
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(Path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(u"k.txt"_qs, Gbk::Encode(u"手机\r\n\r\n 电脑 \r\n"_qs));
    write(u"utf8.csv"_qs, "\xEF\xBB\xBF" + u"手机"_qs.toUtf8());
    write(u"plain-utf8.txt"_qs, u"电脑\n"_qs.toUtf8());
    write(u"blank.txt"_qs, "  \r\n");
    write(u"twice.txt"_qs, Gbk::Encode(u"手机\r\n手机\r\n"_qs));
    write(u"nul.txt"_qs, QByteArray("a\r\nb\0c\r\nd", 10));
    write(u"t.ini"_qs,
          Gbk::Encode(u"[AskWords]\r\n1=主词+怎么样\r\n[CustomWords]\r\n1=免费+主词\r\n"_qs));
}

TestQrvnExpand::Outcome TestQrvnExpand::Expand(QStringList args) const
{
    QProcess p;
    p.start(m_tool, args);
    if (!p.waitForFinished(60000))
        return {-1, {}, {}};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

void TestQrvnExpand::run_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    const QString k = Path(u"k.txt"_qs);
    QTest::newRow("plain templates")
        << QStringList{u"--keywords"_qs, k, u"--template"_qs, u"主词+怎么样"_qs, u"--template"_qs,
                       u"免费+主词"_qs}
        << u"手机\r\n手机怎么样\r\n免费手机\r\n电脑\r\n电脑怎么样\r\n免费电脑\r\n"_qs;
    QTest::newRow("one city") << QStringList{u"--keywords"_qs, k,
                                             u"--template"_qs, u"地域+主词"_qs,
                                             u"--province"_qs, u"江苏"_qs,
                                             u"--city"_qs,     u"南京"_qs}
                              << u"手机\r\n南京手机\r\n电脑\r\n南京电脑\r\n"_qs;
    QTest::newRow("switch off, whole country")
        << QStringList{u"--keywords"_qs, k, u"--template"_qs, u"地域+主词"_qs, u"--no-region"_qs}
        << u"手机\r\n手机\r\n电脑\r\n电脑\r\n"_qs;
    QTest::newRow("ini file, then --template")
        << QStringList{u"--keywords"_qs,  Path(u"utf8.csv"_qs), u"--templates"_qs,
                       Path(u"t.ini"_qs), u"--template"_qs,     u"主词+价格"_qs}
        << u"手机\r\n手机怎么样\r\n免费手机\r\n手机价格\r\n"_qs;
    QTest::newRow("--dedupe and --max-length")
        << QStringList{u"--keywords"_qs,  Path(u"twice.txt"_qs), u"--template"_qs,
                       u"主词+怎么样"_qs, u"--template"_qs,      u"主词+十大品牌"_qs,
                       u"--dedupe"_qs,    u"--max-length"_qs,    u"5"_qs}
        << u"手机\r\n手机怎么样\r\n"_qs;
    QTest::newRow("utf-8 keyword file without a mark")
        << QStringList{u"--keywords"_qs, Path(u"plain-utf8.txt"_qs), u"--template"_qs,
                       u"主词+价格"_qs}
        << u"电脑\r\n电脑价格\r\n"_qs;
}

void TestQrvnExpand::run()
{
    QFETCH(QStringList, args);
    QFETCH(QString, expected);

    const Outcome gbk = Expand(args);
    QCOMPARE(gbk.status, 0);
    QCOMPARE(gbk.out, Gbk::Encode(expected));

    const Outcome utf8 = Expand(args + QStringList{u"--encoding"_qs, u"utf-8"_qs});
    QCOMPARE(utf8.out, expected.toUtf8());

    const QString file = Path(u"out.txt"_qs);
    QCOMPARE(Expand(args + QStringList{u"--output"_qs, file}).status, 0);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), Gbk::Encode(expected));
}

void TestQrvnExpand::badInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString k = Path(u"k.txt"_qs);
    const QStringList base{u"--keywords"_qs, k, u"--template"_qs, u"地域+主词"_qs};
    QTest::newRow("missing keyword file")
        << QStringList{u"--keywords"_qs, Path(u"absent.txt"_qs), u"--template"_qs, u"主词"_qs}
        << u"导入文件路径错误或文件不可读"_qs;
    QTest::newRow("keyword file without content")
        << QStringList{u"--keywords"_qs, Path(u"blank.txt"_qs), u"--template"_qs, u"主词"_qs}
        << u"该文档无内容"_qs;
    QTest::newRow("keyword file with a zero byte")
        << QStringList{u"--keywords"_qs, Path(u"nul.txt"_qs), u"--template"_qs, u"主词"_qs}
        << Path(u"nul.txt"_qs) + u", line 2"_qs;
    QTest::newRow("no keywords option")
        << QStringList{u"--template"_qs, u"主词"_qs} << u"--keywords"_qs;
    QTest::newRow("no template") << QStringList{u"--keywords"_qs, k} << u"no template"_qs;
    QTest::newRow("missing template file")
        << QStringList{u"--keywords"_qs, k, u"--templates"_qs, Path(u"absent.ini"_qs)}
        << u"template file not found"_qs;
    QTest::newRow("unknown province")
        << base + QStringList{u"--province"_qs, u"火星"_qs} << u"unknown province: 火星"_qs;
    QTest::newRow("city not in province")
        << base + QStringList{u"--province"_qs, u"江苏"_qs, u"--city"_qs, u"杭州"_qs}
        << u"city 杭州 is not in 江苏"_qs;
    QTest::newRow("city without province")
        << base + QStringList{u"--city"_qs, u"南京"_qs} << u"--city needs --province"_qs;
    QTest::newRow("unknown encoding")
        << base + QStringList{u"--encoding"_qs, u"latin1"_qs} << u"unknown encoding: latin1"_qs;
    QTest::newRow("unknown option") << base + QStringList{u"--bogus"_qs} << u"bogus"_qs;
    QTest::newRow("length limit of zero")
        << base + QStringList{u"--max-length"_qs, u"0"_qs} << u"--max-length"_qs;
    QTest::newRow("unknown format")
        << base + QStringList{u"--format"_qs, u"pdf"_qs} << u"unknown format: pdf"_qs;

    const QStringList cn =
        base + QStringList{u"--structure"_qs, u"cn"_qs, u"--format"_qs, u"csv"_qs};
    QTest::newRow("structure without a format")
        << base + QStringList{u"--structure"_qs, u"cn"_qs} << u"--structure needs --format"_qs;
    QTest::newRow("structure as text")
        << base + QStringList{u"--structure"_qs, u"cn"_qs, u"--format"_qs, u"txt"_qs}
        << u"--structure needs --format"_qs;
    QTest::newRow("unknown layout")
        << base + QStringList{u"--structure"_qs, u"baidu"_qs, u"--format"_qs, u"csv"_qs}
        << u"--structure takes cn|google|microsoft: baidu"_qs;
    QTest::newRow("unknown grouping") << cn + QStringList{u"--plan-by"_qs, u"city"_qs}
                                      << u"--plan-by takes keyword|region|template|none"_qs;
    QTest::newRow("a structure option alone")
        << base + QStringList{u"--match"_qs, u"exact"_qs} << u"--match needs --structure"_qs;
    QTest::newRow("bid of three decimals")
        << cn + QStringList{u"--bid"_qs, u"0.123"_qs} << u"--bid: 出价须为大于0的数字"_qs;
    QTest::newRow("bid of zero") << cn + QStringList{u"--bid"_qs, u"0"_qs} << u"--bid: "_qs;
    QTest::newRow("address that is not http")
        << cn + QStringList{u"--url"_qs, u"ftp://a.com"_qs} << u"--url: 访问URL须为"_qs;
    QTest::newRow("mobile address that is no address")
        << cn + QStringList{u"--mobile-url"_qs, u"m.a.com"_qs} << u"--mobile-url: "_qs;
    QTest::newRow("unit size zero")
        << cn + QStringList{u"--unit-size"_qs, u"0"_qs} << u"--unit-size: "_qs;
    QTest::newRow("unit size negative")
        << cn + QStringList{u"--unit-size"_qs, u"-2"_qs} << u"--unit-size: "_qs;
    QTest::newRow("Microsoft plans without a budget")
        << base + QStringList{u"--structure"_qs, u"microsoft"_qs, u"--format"_qs, u"csv"_qs}
        << u"--budget: "_qs;
    QTest::newRow("one plan without a name")
        << cn + QStringList{u"--plan-by"_qs, u"none"_qs, u"--plan-name"_qs, u" "_qs}
        << u"--plan-name: "_qs;
}

// The structure flags reach the sheet: layout, grouping, names, unit size, match type, bid,
// addresses, budget and status; the repeats within a unit are counted on stderr.
void TestQrvnExpand::structure_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("note");

    const QStringList base{u"--keywords"_qs, Path(u"twice.txt"_qs),
                           u"--template"_qs, u"地域+主词"_qs,
                           u"--template"_qs, u"主词+价格"_qs,
                           u"--province"_qs, u"江苏"_qs,
                           u"--city"_qs,     u"南京"_qs,
                           u"--format"_qs,   u"csv"_qs};
    QTest::newRow("cn, the defaults")
        << base + QStringList{u"--structure"_qs, u"cn"_qs}
        << u"推广计划名称,推广单元名称,关键词名称,匹配模式,出价,访问URL,移动访问URL,启用/暂停\r\n"
           "无地域,手机,手机,短语,,,,启用\r\n"
           "南京,手机,南京手机,短语,,,,启用\r\n"
           "无地域,手机,手机价格,短语,,,,启用\r\n"_qs
        << u"qrvn-expand: 同一单元内重复的关键词 3 个已去除。\n"_qs;
    QTest::newRow("cn, every choice")
        << base + QStringList{u"--structure"_qs,  u"cn"_qs,
                              u"--plan-by"_qs,    u"none"_qs,
                              u"--plan-name"_qs,  u"春季"_qs,
                              u"--unit-by"_qs,    u"template"_qs,
                              u"--unit-size"_qs,  u"1"_qs,
                              u"--match"_qs,      u"exact"_qs,
                              u"--bid"_qs,        u"1.25"_qs,
                              u"--url"_qs,        u"https://a.cn/x"_qs,
                              u"--mobile-url"_qs, u"http://m.a.cn"_qs,
                              u"--paused"_qs}
        << u"推广计划名称,推广单元名称,关键词名称,匹配模式,出价,访问URL,移动访问URL,启用/暂停\r\n"
           "春季,主词,手机,精确,1.25,https://a.cn/x,http://m.a.cn,暂停\r\n"
           "春季,地域+主词,南京手机,精确,1.25,https://a.cn/x,http://m.a.cn,暂停\r\n"
           "春季,主词+价格,手机价格,精确,1.25,https://a.cn/x,http://m.a.cn,暂停\r\n"_qs
        << u"qrvn-expand: 同一单元内重复的关键词 3 个已去除。\n"_qs;
    QTest::newRow("google")
        << base + QStringList{u"--structure"_qs, u"google"_qs, u"--unit-by"_qs, u"none"_qs,
                              u"--unit-name"_qs, u"全部"_qs,   u"--match"_qs,   u"broad"_qs}
        << u"Campaign,Ad group,Keyword,Criterion Type,Max CPC,Final URL,Final mobile URL,"
           "Campaign status,Ad group status,Status\r\n"
           "无地域,全部,手机,Broad,,,,Enabled,Enabled,Enabled\r\n"
           "南京,全部,南京手机,Broad,,,,Enabled,Enabled,Enabled\r\n"
           "无地域,全部,手机价格,Broad,,,,Enabled,Enabled,Enabled\r\n"_qs
        << u"qrvn-expand: 同一单元内重复的关键词 3 个已去除。\n"_qs;
    const QString empty10 = u",,,,,,,,,,"_qs;
    QTest::newRow("microsoft")
        << base + QStringList{u"--structure"_qs, u"microsoft"_qs, u"--plan-by"_qs, u"keyword"_qs,
                              u"--unit-by"_qs,   u"region"_qs,    u"--budget"_qs,  u"80"_qs,
                              u"--bid"_qs,       u"0.3"_qs}
        << u"Type,Status,Id,Parent Id,Campaign,Ad Group,Client Id,Modified Time,Keyword,"
           "Match Type,Bid,Name,Final Url,Mobile Final Url,Time Zone,Budget,Budget "
           "Type,Language\r\n"
           "Format Version,,,,,,,,,,,6.0,,,,,,\r\n"
           "Campaign,Active,-1,0,手机,,,,,,,,,,BeijingChongqingHongKongUrumqi,80,"
           "DailyBudgetStandard,All\r\n"
           "Ad Group,Active,-2,-1,手机,无地域,,,,,,,,,,,,\r\n"
           "Keyword,Active,,-2,手机,无地域,,,手机,Phrase,0.3,,,,,,,\r\n"
           "Ad Group,Active,-3,-1,手机,南京,,,,,,,,,,,,\r\n"
           "Keyword,Active,,-3,手机,南京,,,南京手机,Phrase,0.3,,,,,,,\r\n"
           "Keyword,Active,,-2,手机,无地域,,,手机价格,Phrase,0.3,,,,,,,\r\n"_qs
        << u"qrvn-expand: 同一单元内重复的关键词 3 个已去除。\n"_qs;
}

void TestQrvnExpand::structure()
{
    QFETCH(QStringList, args);
    QFETCH(QString, sheet);
    QFETCH(QString, note);
    const Outcome csv = Expand(args);
    QCOMPARE(csv.status, 0);
    QCOMPARE(QString::fromUtf8(csv.err), note);
    QCOMPARE(csv.out, "\xEF\xBB\xBF" + sheet.toUtf8());

    // The workbook holds the same rows.
    const QString xlsx = Path(u"structure.xlsx"_qs);
    QStringList asWorkbook = args;
    asWorkbook[asWorkbook.indexOf(u"--format"_qs) + 1] = u"xlsx"_qs;
    QCOMPARE(Expand(asWorkbook + QStringList{u"--output"_qs, xlsx}).status, 0);
    QStringList rows;
    for (const QJsonValue& row : ReadBackSheet(xlsx)) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells.append(cell.toString());
        const qsizetype columns = sheet.section(u"\r\n"_qs, 0, 0).count(u',') + 1;
        while (cells.size() < columns)
            cells.append(QString());
        rows.append(cells.join(u',') + u"\r\n"_qs);
    }
    QCOMPARE(rows.join(QString()), sheet);
}

// CSV and XLSX read back as a spreadsheet would: a header row, then one phrase a row.
void TestQrvnExpand::formats()
{
    const QStringList args{u"--keywords"_qs, Path(u"k.txt"_qs), u"--template"_qs, u"主词+,价格"_qs,
                           u"--no-region"_qs};
    const Outcome csv = Expand(args + QStringList{u"--format"_qs, u"csv"_qs});
    QCOMPARE(csv.status, 0);
    QCOMPARE(csv.out,
             QByteArray("\xEF\xBB\xBF") +
                 u"关键词\r\n手机\r\n\"手机,价格\"\r\n电脑\r\n\"电脑,价格\"\r\n"_qs.toUtf8());

    const QString xlsx = Path(u"out.xlsx"_qs);
    QCOMPARE(Expand(args + QStringList{u"--format"_qs, u"xlsx"_qs, u"--output"_qs, xlsx}).status,
             0);
    QProcess python;
    python.start(u"/usr/bin/python3"_qs,
                 {u"-c"_qs,
                  u"import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                  "print('|'.join(r[0] for r in ws.iter_rows(values_only=True)))"_qs,
                  xlsx});
    QVERIFY(python.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
             u"关键词|手机|手机,价格|电脑|电脑,价格"_qs);

    // A workbook is no stream: standard output is refused as bad input.
    const Outcome toStdout = Expand(args + QStringList{u"--format"_qs, u"xlsx"_qs});
    QCOMPARE(toStdout.status, 2);
    QVERIFY(QString::fromUtf8(toStdout.err).contains(u"--format xlsx needs --output"_qs));
}

void TestQrvnExpand::badInput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const QString file = Path(u"never.txt"_qs);
    const Outcome o = Expand(args + QStringList{u"--output"_qs, file});
    QCOMPARE(o.status, 2);
    QVERIFY(o.out.isEmpty());
    const QString err = QString::fromUtf8(o.err);
    QVERIFY2(err.startsWith(u"qrvn-expand: ") && err.contains(message), qPrintable(err));
    QCOMPARE(err.count(u'\n'), 1);
    QVERIFY(!QFile::exists(file));
}

int TestQrvnExpand::ExpandIntoClosedPipe(const QStringList& args) const
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    ::close(fds[0]); // the reader is gone before the first byte is written
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const QByteArray errorFile = QFile::encodeName(Path(u"closed-pipe.err"_qs));
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QList<QByteArray> storage{QFile::encodeName(m_tool)};
    for (const QString& arg : args)
        storage.append(arg.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& arg : storage)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Every write that fails gives status 1 and one line on stderr; an existing output file stays as
// it was, and a device stays a device.
void TestQrvnExpand::writeFailures_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("structure");
    const QStringList plain, cn{u"--structure"_qs, u"cn"_qs};
    QTest::newRow("standard output is a full device") << u"stdout-full"_qs << u"txt"_qs << plain;
    QTest::newRow("standard output is a pipe nobody reads")
        << u"closed-pipe"_qs << u"txt"_qs << plain;
    QTest::newRow("structure to standard output, a full device")
        << u"stdout-full"_qs << u"csv"_qs << cn;
    for (const auto& [format, extra] : {std::pair{u"txt"_qs, plain},
                                        {u"csv"_qs, plain},
                                        {u"xlsx"_qs, plain},
                                        {u"csv"_qs, cn},
                                        {u"xlsx"_qs, cn}}) {
        const QByteArray f = (extra.isEmpty() ? format : u"structure "_qs + format).toLatin1();
        QTest::addRow("%s: output file on a full disk", f.constData())
            << u"full-disk"_qs << format << extra;
        QTest::addRow("%s: output file in a folder that does not exist", f.constData())
            << u"no-folder"_qs << format << extra;
        QTest::addRow("%s: output is a full device", f.constData())
            << u"output-full"_qs << format << extra;
    }
}

void TestQrvnExpand::writeFailures()
{
    QFETCH(QString, where);
    QFETCH(QString, format);
    QFETCH(QStringList, structure);
    // A few hundred bytes of output: far less than any buffer, so only a flush can fail.
    const QStringList args = QStringList{u"--keywords"_qs,  Path(u"k.txt"_qs), u"--template"_qs,
                                         u"主词+怎么样"_qs, u"--format"_qs,    format} +
                             structure;
    if (where == u"closed-pipe") {
        QCOMPARE(ExpandIntoClosedPipe(args), 1);
        return;
    }
    std::optional<TestDevice> full;
    if (where.endsWith(u"full")) {
        full.emplace(TestDevice::Kind::Full);
        if (!full->IsValid())
            QSKIP(TestDevice::SkipReason());
    }
    if (where == u"stdout-full") {
        QProcess p;
        p.setStandardOutputFile(full->Path());
        p.start(m_tool, args);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.startsWith(u"qrvn-expand: ") && err.count(u'\n') == 1, qPrintable(err));
        QVERIFY(TestDevice::IsDevice(full->Path()));
        return;
    }
    TestDisk disk;
    QVERIFY(disk.IsValid());
    QString output = disk.FilePath(u"out."_qs + format);
    QFile old(output);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an earlier run");
    old.close();
    if (where == u"no-folder")
        output = disk.FilePath(u"missing/out."_qs + format);
    else if (where == u"output-full")
        output = full->Path();
    else
        QVERIFY(disk.Fill(0));
    const Outcome o = Expand(args + QStringList{u"--output"_qs, output});
    disk.Unfill();
    QCOMPARE(o.status, 1);
    QVERIFY(o.out.isEmpty());
    QCOMPARE(QString::fromUtf8(o.err).count(u'\n'), 1);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("an earlier run"));
    if (full)
        QVERIFY(TestDevice::IsDevice(full->Path()));
    // Nothing is left behind beside the output.
    QCOMPARE(QDir(disk.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{u"out."_qs + format});
}

// What stands at the output path stays what it is: a link is written through, a device or a
// pipe is written in place; neither is ever replaced by a plain file.
void TestQrvnExpand::specialOutputs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("format");
    for (const QString& kind : {u"link"_qs, u"device"_qs, u"fifo"_qs})
        for (const QString& format : {u"txt"_qs, u"csv"_qs, u"xlsx"_qs})
            QTest::addRow("%s, %s", qPrintable(kind), qPrintable(format)) << kind << format;
}

void TestQrvnExpand::specialOutputs()
{
    QFETCH(QString, kind);
    QFETCH(QString, format);
    const QByteArray start = format == u"xlsx"  ? QByteArray("PK\x03\x04")
                             : format == u"csv" ? QByteArray("\xEF\xBB\xBF")
                                                : Gbk::Encode(u"手机\r\n"_qs);
    QTemporaryDir dir;
    const QString output = dir.filePath(u"out."_qs + format);
    const QStringList args{u"--keywords"_qs, Path(u"k.txt"_qs),
                           u"--template"_qs, u"主词+怎么样"_qs,
                           u"--format"_qs,   format,
                           u"--output"_qs,   output};
    std::optional<TestDevice> device;
    if (kind == u"link") {
        const QString target = dir.filePath(u"target"_qs);
        WriteAll(target, "an earlier run");
        QVERIFY(QFile::link(target, output));
        QCOMPARE(Expand(args).status, 0);
        QCOMPARE(QFileInfo(output).symLinkTarget(), target);
        QVERIFY(ReadAll(target).startsWith(start));
    } else if (kind == u"device") {
        device.emplace(TestDevice::Kind::Null, u"out."_qs + format);
        if (!device->IsValid())
            QSKIP(TestDevice::SkipReason());
        QCOMPARE(Expand(QStringList(args.mid(0, 7)) << device->Path()).status, 0);
        QVERIFY(TestDevice::IsDevice(device->Path()));
    } else {
        QCOMPARE(::mkfifo(QFile::encodeName(output).constData(), 0600), 0);
        // Read without blocking, so that a tool that never opens the pipe cannot hang the test.
        const int fd = ::open(QFile::encodeName(output).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(fd >= 0);
        QByteArray received;
        std::atomic<bool> done = false;
        std::thread reader([&] {
            char buffer[65536];
            for (;;) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0)
                    received.append(buffer, n);
                else if (n == 0 && done)
                    break;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        const Outcome o = Expand(args);
        done = true;
        reader.join();
        ::close(fd);
        QCOMPARE(o.status, 0);
        QVERIFY(received.startsWith(start));
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(output).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
    }
    // No scratch file stays beside the output.
    const QStringList left = QDir(kind == u"device" ? device->Folder() : dir.path())
                                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QVERIFY2(left.size() <= 2, qPrintable(left.join(u' ')));
}

void TestQrvnExpand::help()
{
    const Outcome o = Expand({u"--help"_qs});
    QCOMPARE(o.status, 0);
    for (const char* option :
         {"--keywords",   "--template ", "--templates", "--province",  "--city",    "--no-region",
          "--encoding",   "--output",    "500",         "--structure", "--plan-by", "--plan-name",
          "--unit-by",    "--unit-name", "--unit-size", "--match",     "--bid",     "--url",
          "--mobile-url", "--budget",    "--paused"})
        QVERIFY2(o.out.contains(option), option);
}

QTEST_GUILESS_MAIN(TestQrvnExpand)
#include "tst_qrvn_expand.moc"
