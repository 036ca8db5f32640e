#include "ExpansionRun.h"
#include "Gbk.h"
#include "RegionTable.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The run state behind the result list, without a window: the start checks, a run on its
// worker, refusal of runs too large to hold, clearing, and the copy and export jobs.
class TestExpansionRun : public QObject {
    Q_OBJECT

private slots:
    void startChecks_data();
    void startChecks();
    void runProducesRows();
    void runTooLargeIsRefused();
    void absurdKeywordEndsWithAMessage();
    void clearRowsKeepsOrder();
    void copyAndExportReadTheirOwnRows();
    void exportToAnUnwritableFolderFails();

private:
    static ExpansionRun::Outcome RunToEnd(ExpansionRun& run, const QString& text,
                                          const QStringList& templates,
                                          const RegionChoice& region = RegionChoice::Default());
};

ExpansionRun::Outcome TestExpansionRun::RunToEnd(ExpansionRun& run, const QString& text,
                                                 const QStringList& templates,
                                                 const RegionChoice& region)
{
    QSignalSpy done(&run, &ExpansionRun::runFinished);
    run.Start(text, templates, region);
    if (!done.wait(60000))
        return ExpansionRun::Outcome::Cancelled;
    return done.first().first().value<ExpansionRun::Outcome>();
}

void TestExpansionRun::startChecks_data()
{
    const QString hint = QStringLiteral("请输入关键词，每行一个");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("templates");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("hint");
    const QStringList one{u"主词+怎么样"_qs};
    QTest::newRow("empty") << QString() << one << ExpansionRun::kNoKeywordsMessage << hint;
    QTest::newRow("white space only")
        << u" \r\n \t"_qs << one << ExpansionRun::kNoKeywordsMessage << hint;
    QTest::newRow("the hint itself") << hint << one << ExpansionRun::kNoKeywordsMessage << hint;
    QTest::newRow("keywords first, then templates")
        << QString() << QStringList() << ExpansionRun::kNoKeywordsMessage << hint;
    QTest::newRow("no template") << u"手机"_qs << QStringList() << ExpansionRun::kNoTemplatesMessage
                                 << hint;
    QTest::newRow("ready") << u" 手机 "_qs << one << QString() << hint;
}

void TestExpansionRun::startChecks()
{
    QFETCH(QString, text);
    QFETCH(QStringList, templates);
    QFETCH(QString, message);
    QFETCH(QString, hint);
    QCOMPARE(ExpansionRun::CheckStart(text, hint, templates), message);
}

void TestExpansionRun::runProducesRows()
{
    ExpansionRun run;
    QCOMPARE(RunToEnd(run, u"  手机\r\n\r\n 电脑  "_qs, {u"主词+怎么样"_qs, u"地域+主词"_qs},
                      *RegionChoice::ForSelection(u"江苏"_qs, u"南京"_qs)),
             ExpansionRun::Outcome::Completed);
    QCOMPARE(run.RowCount(), 6);
    QCOMPARE(run.RowText(0), u"手机"_qs);
    QCOMPARE(run.RowText(2), u"南京手机"_qs);
    QCOMPARE(run.RowText(5), u"南京电脑"_qs);
    QCOMPARE(run.RowText(6), QString());
    QCOMPARE(run.LastRunSize(), 6u);

    // A new run drops the previous rows at once.
    run.Start(u"a"_qs, {u"主词"_qs}, RegionChoice::Default());
    QCOMPARE(run.RowCount(), 0);
    QTRY_VERIFY(!run.IsRunning());
}

void TestExpansionRun::runTooLargeIsRefused()
{
    // 30,000 keywords, 20 region templates over the whole country: 21,030,000 phrases.
    QStringList lines;
    for (int i = 0; i < 30000; ++i)
        lines.append(QString::number(i));
    QStringList templates;
    for (int i = 0; i < 20; ++i)
        templates.append(QStringLiteral("地域+主词+%1").arg(i));
    ExpansionRun run;
    QCOMPARE(RunToEnd(run, lines.join(u"\r\n"), templates), ExpansionRun::Outcome::TooLarge);
    QCOMPARE(run.RowCount(), 0);
    QCOMPARE(run.LastRunSize(), 21030000u);
    QVERIFY(ExpansionRun::MessageFor(ExpansionRun::Outcome::TooLarge, run.LastRunSize())
                .contains(u"21030000"));
}

void TestExpansionRun::absurdKeywordEndsWithAMessage()
{
    // A keyword at the box's limit and a template that repeats it hundreds of times would need
    // gigabytes: the run is refused before anything is generated.
    const QString keyword(1000000, QChar(u'词'));
    const QString manyMarks = QStringLiteral("主词").repeated(500);
    ExpansionRun run;
    QCOMPARE(RunToEnd(run, keyword, {manyMarks}), ExpansionRun::Outcome::TooLarge);
    QVERIFY(!ExpansionRun::MessageFor(ExpansionRun::Outcome::TooLarge, 2).isEmpty());

    // The same keyword with an ordinary template still expands.
    QCOMPARE(RunToEnd(run, keyword, {u"主词+怎么样"_qs}), ExpansionRun::Outcome::Completed);
    QCOMPARE(run.RowCount(), 2);
    QCOMPARE(run.Results()->At(1).size(), 1000003);
    QCOMPARE(run.RowText(1).size(), ResultList::kRowTextMax);
}

void TestExpansionRun::clearRowsKeepsOrder()
{
    ExpansionRun run;
    QCOMPARE(RunToEnd(run, u"a\r\nb\r\nc"_qs, {u"主词+1"_qs}), ExpansionRun::Outcome::Completed);
    const auto before = run.Results();
    run.ClearRows({1, 4});
    QCOMPARE(run.RowCount(), 4);
    QCOMPARE(run.RowText(0), u"a"_qs);
    QCOMPARE(run.RowText(1), u"b"_qs);
    QCOMPARE(run.RowText(2), u"b1"_qs);
    QCOMPARE(run.RowText(3), u"c1"_qs);
    QCOMPARE(before->Size(), 6); // rows already handed out stay as they were
    run.ClearAll();
    QCOMPARE(run.RowCount(), 0);
    run.ClearRows({0}); // nothing to clear
    QCOMPARE(run.RowCount(), 0);
}

void TestExpansionRun::copyAndExportReadTheirOwnRows()
{
    ExpansionRun run;
    QCOMPARE(RunToEnd(run, u"手机"_qs, {u"地域+主词"_qs}), ExpansionRun::Outcome::Completed);
    QCOMPARE(run.RowCount(), 36);

    QSignalSpy copied(&run, &ExpansionRun::copyReady);
    QSignalSpy exported(&run, &ExpansionRun::exportFinished);
    QTemporaryDir dir;
    const QString chosen = dir.filePath(u"list.csv"_qs);
    run.StartCopy({0, 1, 35});
    run.StartExport({2, 3}, chosen);
    run.ClearAll(); // a clear while both run changes neither
    QTRY_COMPARE(copied.count(), 1);
    QTRY_COMPARE(exported.count(), 1);

    QCOMPARE(copied.first().first().toString(), u"手机\r\n全国手机\r\n澳门手机\r\n"_qs);
    QVERIFY(exported.first().first().toBool());
    const auto target = exported.first().at(1).value<ResultExport::Target>();
    QCOMPARE(target.path, chosen + u".txt"_qs);
    QFile file(target.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), Gbk::Encode(u"北京手机\r\n上海手机\r\n"_qs));
}

void TestExpansionRun::exportToAnUnwritableFolderFails()
{
    ExpansionRun run;
    QCOMPARE(RunToEnd(run, u"手机"_qs, {u"主词+价格"_qs}), ExpansionRun::Outcome::Completed);
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath(u"file"_qs);
    QFile blocker(notAFolder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSignalSpy exported(&run, &ExpansionRun::exportFinished);
    run.StartExport({0, 1}, notAFolder + u"/list"_qs);
    QTRY_COMPARE(exported.count(), 1);
    QVERIFY(!exported.first().first().toBool());
    QCOMPARE(run.RowCount(), 2); // nothing of the results is lost
}

QTEST_GUILESS_MAIN(TestExpansionRun)
#include "tst_expansionrun.moc"
