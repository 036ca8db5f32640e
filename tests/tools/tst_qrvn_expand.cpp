#include "Gbk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Drives the real qrvn-expand executable: exit status, the one-line error, the bytes written.
class TestQrvnExpand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void run_data();
    void run();
    void badInput_data();
    void badInput();
    void help();

private:
    struct Outcome {
        int status;
        QByteArray out;
        QByteArray err;
    };
    Outcome Expand(QStringList args) const;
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

void TestQrvnExpand::help()
{
    const Outcome o = Expand({u"--help"_qs});
    QCOMPARE(o.status, 0);
    for (const char* option : {"--keywords", "--template ", "--templates", "--province", "--city",
                               "--no-region", "--encoding", "--output", "500"})
        QVERIFY2(o.out.contains(option), option);
}

QTEST_GUILESS_MAIN(TestQrvnExpand)
#include "tst_qrvn_expand.moc"
