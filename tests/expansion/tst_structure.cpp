#include "ExpansionEngine.h"
#include "Gbk.h"
#include "ResultList.h"
#include "SheetReadBack.h"
#include "StructureExport.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace TestFiles;
using Grouping = StructureOptions::Grouping;
using Layout = StructureOptions::Layout;
using Field = StructureOptions::Field;

Q_DECLARE_METATYPE(RegionChoice)
Q_DECLARE_METATYPE(StructureOptions)

namespace {

// A province of two cities, so that a region run stays short.
RegionChoice SmallProvince()
{
    return {true, u"江苏"_qs, u"江苏"_qs, {u"全国"_qs}, {u"江苏"_qs, u"南京"_qs, u"苏州"_qs}};
}

struct Run {
    QStringList keywords;
    QStringList templates;
    RegionChoice region;
    ExpansionOptions options;
};

struct Sheet {
    QList<QStringList> rows; // the header first
    qsizetype repeats = 0;
    qsizetype tooLong = 0;
};

// A run streamed into a CSV sheet, read back by splitting (the texts of these tests hold no
// commas or quotes).
Sheet Stream(const Run& run, const StructureOptions& options)
{
    PhraseRecall recall(run.keywords, run.templates, run.region);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    StructureExport out(
        QString(), StructureExport::Format::Csv, options,
        OriginNames::Of(run.keywords, run.templates, run.region),
        [&](std::uint64_t token, RowOrigin& origin) { return recall.At(token, origin); },
        recall.TokenLimit());
    if (!out.Open(&buffer))
        qFatal("cannot open the sheet");
    ExpansionEngine::GenerateWithOrigins(
        run.keywords, run.templates, run.region,
        [&](QStringView phrase, const RowOrigin& origin, std::uint64_t token) {
            out.Add(phrase, origin, token);
            return true;
        },
        run.options);
    if (!out.Finish())
        qFatal("cannot finish the sheet");
    Sheet sheet{{}, out.Repeats(), out.TooLong()};
    if (!buffer.data().startsWith("\xEF\xBB\xBF"))
        qFatal("no byte-order mark");
    const QString text = QString::fromUtf8(buffer.data().mid(3));
    for (const QString& line : text.split(u"\r\n"_qs, Qt::SkipEmptyParts))
        sheet.rows.append(line.split(u','));
    return sheet;
}

// The plan, unit and keyword of every keyword row of a Chinese sheet.
QStringList PlansUnitsKeywords(const Sheet& sheet)
{
    QStringList out;
    for (const QStringList& row : sheet.rows.mid(1))
        out.append(row.mid(0, 3).join(u'/'));
    return out;
}

StructureOptions Grouped(Grouping planBy, Grouping unitBy)
{
    StructureOptions options;
    options.planBy = planBy;
    options.unitBy = unitBy;
    return options;
}

} // namespace

class TestStructure : public QObject {
    Q_OBJECT
private slots:
    void groupings_data();
    void groupings();
    void oneKeywordPerUnit_data();
    void oneKeywordPerUnit();
    void unitSplit();
    void names_data();
    void names();
    void keywordLimits();
    void heldRowsMatchTheStream();
    void layoutsReadBack_data();
    void layoutsReadBack();
    void check_data();
    void check();
    void optionsFile();
    void unwritableTarget();
};

// Each plan-by and unit-by on two keywords over a small province: the sheet names plans and units
// by the main keyword, the region (无地域 without one), the template as ticked (主词 for the
// keyword's own row) or the names given, in list order.
void TestStructure::groupings_data()
{
    QTest::addColumn<StructureOptions>("options");
    QTest::addColumn<QStringList>("expected");

    const QStringList phrases{u"手机"_qs,     u"江苏手机"_qs, u"南京手机"_qs, u"苏州手机"_qs,
                              u"手机价格"_qs, u"电脑"_qs,     u"江苏电脑"_qs, u"南京电脑"_qs,
                              u"苏州电脑"_qs, u"电脑价格"_qs};
    // The name each grouping gives the rows above, written out by hand.
    const QStringList byKeyword{u"手机"_qs, u"手机"_qs, u"手机"_qs, u"手机"_qs, u"手机"_qs,
                                u"电脑"_qs, u"电脑"_qs, u"电脑"_qs, u"电脑"_qs, u"电脑"_qs};
    const QStringList byRegion{u"无地域"_qs, u"江苏"_qs, u"南京"_qs, u"苏州"_qs, u"无地域"_qs,
                               u"无地域"_qs, u"江苏"_qs, u"南京"_qs, u"苏州"_qs, u"无地域"_qs};
    const QStringList byTemplate{u"主词"_qs,      u"地域+主词"_qs, u"地域+主词"_qs, u"地域+主词"_qs,
                                 u"主词+价格"_qs, u"主词"_qs,      u"地域+主词"_qs, u"地域+主词"_qs,
                                 u"地域+主词"_qs, u"主词+价格"_qs};
    const QStringList plans(10, u"推广一"_qs);
    const QStringList units(10, u"单元一"_qs);
    const std::pair<Grouping, const char*> groupings[] = {{Grouping::Keyword, "keyword"},
                                                          {Grouping::Region, "region"},
                                                          {Grouping::Template, "template"},
                                                          {Grouping::None, "none"}};
    const auto names = [&](Grouping g, bool plan) -> const QStringList& {
        return g == Grouping::Keyword    ? byKeyword
               : g == Grouping::Region   ? byRegion
               : g == Grouping::Template ? byTemplate
               : plan                    ? plans
                                         : units;
    };
    for (const auto& [planBy, planWord] : groupings) {
        for (const auto& [unitBy, unitWord] : groupings) {
            StructureOptions options = Grouped(planBy, unitBy);
            options.planName = u" 推广一 "_qs;
            options.unitName = u"单元一"_qs;
            QStringList expected;
            for (int i = 0; i < 10; ++i)
                expected.append(names(planBy, true)[i] + u'/' + names(unitBy, false)[i] + u'/' +
                                phrases[i]);
            QTest::addRow("plans by %s, units by %s", planWord, unitWord) << options << expected;
        }
    }
}

void TestStructure::groupings()
{
    QFETCH(StructureOptions, options);
    QFETCH(QStringList, expected);
    const Sheet sheet =
        Stream({{u"手机"_qs, u"电脑"_qs}, {u"地域+主词"_qs, u"主词+价格"_qs}, SmallProvince(), {}},
               options);
    QCOMPARE(sheet.rows.first(), StructureExport::Header(Layout::Cn));
    QCOMPARE(PlansUnitsKeywords(sheet), expected);
    for (const QStringList& row : sheet.rows.mid(1))
        QCOMPARE(row.mid(3), (QStringList{u"短语"_qs, {}, {}, {}, u"启用"_qs}));
}

// A keyword appears once in a unit, whatever made it twice (a repeated keyword, a template that
// yields the keyword itself, a template named like the keyword's own row); the same phrase in
// two units stays in both. A keyword met again after others still finds its unit.
void TestStructure::oneKeywordPerUnit_data()
{
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QStringList>("templates");
    QTest::addColumn<StructureOptions>("options");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("repeats");

    QTest::newRow("a keyword given again, units by keyword")
        << QStringList{u"手机"_qs, u"电脑"_qs, u"手机"_qs} << QStringList{u"主词+价格"_qs}
        << Grouped(Grouping::Region, Grouping::Keyword)
        << QStringList{u"无地域/手机/手机"_qs, u"无地域/手机/手机价格"_qs, u"无地域/电脑/电脑"_qs,
                       u"无地域/电脑/电脑价格"_qs}
        << 2;
    QTest::newRow("the template 主词 shares the keyword row's unit")
        << QStringList{u"手机"_qs} << QStringList{u"主词"_qs, u"主词+价格"_qs}
        << Grouped(Grouping::None, Grouping::Template)
        << QStringList{u"拓词计划/主词/手机"_qs, u"拓词计划/主词+价格/手机价格"_qs} << 1;
    QTest::newRow("the same phrase in two units stays in both")
        << QStringList{u"手机"_qs} << QStringList{u"主词+价格"_qs, u"手机+价格"_qs}
        << Grouped(Grouping::Keyword, Grouping::Template)
        << QStringList{u"手机/主词/手机"_qs, u"手机/主词+价格/手机价格"_qs,
                       u"手机/手机+价格/手机价格"_qs}
        << 0;
    const QString longName(15, QChar(u'词'));
    QTest::newRow("keywords whose names are cut alike share their units")
        << QStringList{longName + u"甲"_qs, u"乙"_qs, longName + u"丙"_qs}
        << QStringList{u"价格"_qs} << Grouped(Grouping::Region, Grouping::Keyword)
        << QStringList{u"无地域/"_qs + longName + u'/' + longName + u"甲"_qs,
                       u"无地域/"_qs + longName + u"/价格"_qs, u"无地域/乙/乙"_qs,
                       u"无地域/乙/价格"_qs, u"无地域/"_qs + longName + u'/' + longName + u"丙"_qs}
        << 1;
    QTest::newRow("one plan, one unit: every repeat of the run goes")
        << QStringList{u"手机"_qs, u"手机价格"_qs} << QStringList{u"主词+价格"_qs}
        << Grouped(Grouping::None, Grouping::None)
        << QStringList{u"拓词计划/拓词单元/手机"_qs, u"拓词计划/拓词单元/手机价格"_qs,
                       u"拓词计划/拓词单元/手机价格价格"_qs}
        << 1;
}

void TestStructure::oneKeywordPerUnit()
{
    QFETCH(QStringList, keywords);
    QFETCH(QStringList, templates);
    QFETCH(StructureOptions, options);
    QFETCH(QStringList, expected);
    QFETCH(int, repeats);
    const Sheet sheet = Stream({keywords, templates, SmallProvince(), {}}, options);
    QCOMPARE(PlansUnitsKeywords(sheet), expected);
    QCOMPARE(sheet.repeats, qsizetype(repeats));
    QCOMPARE(sheet.tooLong, qsizetype(0));
}

// A unit longer than the size continues in "<name>_2", "<name>_3" … in list order; a repeat is
// dropped before the count, so it takes no place in a part. A split name stays within the limit,
// its suffix kept whole.
void TestStructure::unitSplit()
{
    StructureOptions options = Grouped(Grouping::None, Grouping::None);
    options.unitSize = u"2"_qs;
    const Sheet sheet = Stream(
        {{u"a"_qs, u"b"_qs, u"a"_qs, u"c"_qs, u"d"_qs, u"e"_qs}, {u"主词"_qs}, SmallProvince(), {}},
        options);
    QCOMPARE(PlansUnitsKeywords(sheet),
             (QStringList{u"拓词计划/拓词单元/a"_qs, u"拓词计划/拓词单元/b"_qs,
                          u"拓词计划/拓词单元_2/c"_qs, u"拓词计划/拓词单元_2/d"_qs,
                          u"拓词计划/拓词单元_3/e"_qs}));
    QCOMPARE(sheet.repeats, qsizetype(7)); // every template row, and both rows of a again

    // Fifteen Chinese characters fill the 30 bytes of a Chinese platform's unit name.
    options.unitName = QString(15, QChar(u'长'));
    options.unitSize = u"1"_qs;
    const Sheet cut = Stream({{u"a"_qs, u"b"_qs}, {}, SmallProvince(), {}}, options);
    QCOMPARE(cut.rows[1][1], QString(15, QChar(u'长')));
    QCOMPARE(cut.rows[2][1], QString(14, QChar(u'长')) + u"_2"_qs);
}

// Names are cut to the platform's limit, never within a character: a Chinese platform counts a
// character beyond ASCII twice, the others count characters (a pair of surrogates is one).
void TestStructure::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QString>("cut");
    const QString emoji = u"😀"_qs;
    QTest::newRow("short enough") << u"手机"_qs << 30 << true << u"手机"_qs;
    QTest::newRow("Chinese counted twice")
        << QString(20, QChar(u'词')) << 30 << true << QString(15, QChar(u'词'));
    QTest::newRow("mixed: a wide character that does not fit stays out")
        << u"abc手机价格"_qs << 6 << true << u"abc手"_qs;
    QTest::newRow("a surrogate pair is one character")
        << emoji.repeated(300) << 254 << false << emoji.repeated(254);
    QTest::newRow("a surrogate pair never split")
        << u"a"_qs + emoji + u"b"_qs << 2 << true << u"a"_qs;
    QTest::newRow("no limit") << QString(500, QChar(u'词')) << 0 << true
                              << QString(500, QChar(u'词'));
}

void TestStructure::names()
{
    QFETCH(QString, name);
    QFETCH(int, limit);
    QFETCH(bool, wide);
    QFETCH(QString, cut);
    QCOMPARE(StructurePlanner::Cut(name, limit, wide), cut);
}

// A keyword longer than the platform takes (Google: 80 characters or 10 words, Microsoft: 100
// characters) is left out and counted; the Chinese sheet takes every keyword.
void TestStructure::keywordLimits()
{
    const Run run{{QString(80, QChar(u'词')), QString(81, QChar(u'词')), u"a b c d e f g h i j"_qs,
                   u"a b c d e f g h i j k"_qs, QString(100, QChar(u'字')),
                   QString(101, QChar(u'字'))},
                  {},
                  SmallProvince(),
                  {}};
    StructureOptions options;
    options.layout = Layout::Google;
    const Sheet google = Stream(run, options);
    QCOMPARE(google.tooLong, qsizetype(4)); // 81 characters, eleven words, both of 100 and more
    QCOMPARE(google.rows.size(), 1 + 2);
    QCOMPARE(google.rows[2][2], u"a b c d e f g h i j");

    options.layout = Layout::Microsoft;
    options.budget = u"100"_qs;
    const Sheet microsoft = Stream(run, options);
    QCOMPARE(microsoft.tooLong, qsizetype(1)); // 100 characters fit, 101 do not

    options.layout = Layout::Cn;
    QCOMPARE(Stream(run, options).tooLong, qsizetype(0));
}

// The window exports the rows it holds, ticked ones in list order, with the same rules: held rows
// and a streamed run give the same sheet.
void TestStructure::heldRowsMatchTheStream()
{
    const Run run{
        {u"手机"_qs, u"电脑"_qs, u"手机"_qs}, {u"地域+主词"_qs, u"主词"_qs}, SmallProvince(), {}};
    for (const auto& [planBy, unitBy] : {std::pair{Grouping::Region, Grouping::Keyword},
                                         std::pair{Grouping::None, Grouping::Template}}) {
        StructureOptions options = Grouped(planBy, unitBy);
        options.unitSize = u"3"_qs;
        ResultList list;
        ExpansionEngine::GenerateInto(run.keywords, run.templates, run.region, list, {});
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        StructureExport out(
            QString(), StructureExport::Format::Csv, options, list.Names(),
            [&](std::uint64_t row, RowOrigin& origin) {
                origin = list.OriginAt(qsizetype(row));
                return list.RowText(qsizetype(row));
            },
            std::uint64_t(list.Size()));
        QVERIFY(out.Open(&buffer));
        for (qsizetype i = 0; i < list.Size(); ++i)
            out.Add(list.RowText(i), list.OriginAt(i), std::uint64_t(i));
        QVERIFY(out.Finish());

        const QStringList held = QString::fromUtf8(buffer.data()).split(u"\r\n"_qs);
        QStringList streamed;
        for (const QStringList& row : Stream(run, options).rows)
            streamed.append(row.join(u','));
        QCOMPARE(held.mid(1, held.size() - 2), streamed.mid(1));
        QCOMPARE(out.Repeats(), qsizetype(7)); // the template 主词, and the third keyword whole
    }
}

// Every layout as CSV and XLSX, read back by an independent reader: the documented columns, the
// platform's words for match type and status, the bid and addresses on every keyword; Microsoft's
// Format Version first, and every parent before the records that name it.
void TestStructure::layoutsReadBack_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<StructureExport::Format>("format");
    for (const auto& [layout, name] : {std::pair{Layout::Cn, "cn"},
                                       {Layout::Google, "google"},
                                       {Layout::Microsoft, "microsoft"}}) {
        QTest::addRow("%s, csv", name) << layout << StructureExport::Format::Csv;
        QTest::addRow("%s, xlsx", name) << layout << StructureExport::Format::Xlsx;
    }
}

void TestStructure::layoutsReadBack()
{
    QFETCH(Layout, layout);
    QFETCH(StructureExport::Format, format);
    StructureOptions options = Grouped(Grouping::Region, Grouping::Keyword);
    options.layout = layout;
    options.match = StructureOptions::Match::Exact;
    options.bid = u"1.5"_qs;
    options.url = u"https://example.com/a?b=1,2"_qs;
    options.mobileUrl = u"https://m.example.com/"_qs;
    options.budget = u"200"_qs;
    options.paused = true;
    options.unitSize = u"1"_qs;

    // A keyword with a comma and a quote, a region run, units split.
    const QStringList keywords{u"手机,\"新\""_qs, u"电脑"_qs};
    const QStringList templates{u"地域+主词"_qs, u"主词+价格"_qs};
    const RegionChoice region = SmallProvince();
    PhraseRecall recall(keywords, templates, region);
    QTemporaryDir dir;
    const QString path =
        dir.filePath(format == StructureExport::Format::Csv ? u"s.csv"_qs : u"s.xlsx"_qs);
    StructureExport out(
        path, format, options, OriginNames::Of(keywords, templates, region),
        [&](std::uint64_t token, RowOrigin& origin) { return recall.At(token, origin); },
        recall.TokenLimit());
    QVERIFY(out.Open());
    ExpansionEngine::GenerateWithOrigins(
        keywords, templates, region,
        [&](QStringView phrase, const RowOrigin& origin, std::uint64_t token) {
            out.Add(phrase, origin, token);
            return true;
        });
    QVERIFY(out.Finish());
    QCOMPARE(out.Keywords(), 10);

    const QJsonArray rows = ReadBackSheet(path);
    QVERIFY(!rows.isEmpty());
    const auto cells = [&](qsizetype i) {
        QStringList out;
        for (const QJsonValue& v : rows[i].toArray())
            out.append(v.toString());
        // An XLSX row ends at its last cell that holds something.
        while (out.size() < StructureExport::Header(layout).size())
            out.append(QString());
        return out;
    };
    QCOMPARE(cells(0), StructureExport::Header(layout));
    if (format == StructureExport::Format::Csv)
        QVERIFY(ReadAll(path).startsWith("\xEF\xBB\xBF"));
    const QString url = options.url, mobile = options.mobileUrl;
    const QString first = keywords[0];
    switch (layout) {
    case Layout::Cn:
        QCOMPARE(rows.size(), 11);
        QCOMPARE(cells(1), (QStringList{u"无地域"_qs, first, first, u"精确"_qs, u"1.5"_qs, url,
                                        mobile, u"暂停"_qs}));
        QCOMPARE(cells(5), (QStringList{u"无地域"_qs, first + u"_2"_qs, first + u"价格"_qs,
                                        u"精确"_qs, u"1.5"_qs, url, mobile, u"暂停"_qs}));
        break;
    case Layout::Google:
        QCOMPARE(rows.size(), 11);
        QCOMPARE(cells(2),
                 (QStringList{u"江苏"_qs, first, u"江苏"_qs + first, u"Exact"_qs, u"1.5"_qs, url,
                              mobile, u"Paused"_qs, u"Paused"_qs, u"Paused"_qs}));
        break;
    case Layout::Microsoft: {
        QCOMPARE(cells(1)[0], u"Format Version");
        QCOMPARE(cells(1)[11], u"6.0");
        QStringList campaigns, adGroups;
        int keywordRows = 0, splitUnits = 0;
        for (qsizetype i = 2; i < rows.size(); ++i) {
            const QStringList row = cells(i);
            QCOMPARE(row[1], u"Paused");
            if (row[0] == u"Campaign") {
                QCOMPARE(row.mid(14), (QStringList{u"BeijingChongqingHongKongUrumqi"_qs, u"200"_qs,
                                                   u"DailyBudgetStandard"_qs, u"All"_qs}));
                QVERIFY(!campaigns.contains(row[2]) && !adGroups.contains(row[2]));
                campaigns.append(row[2]);
            } else if (row[0] == u"Ad Group") {
                QVERIFY2(campaigns.contains(row[3]), "an ad group after its campaign");
                QVERIFY(!campaigns.contains(row[2]) && !adGroups.contains(row[2]));
                adGroups.append(row[2]);
                splitUnits += row[5].endsWith(u"_2") ? 1 : 0;
            } else {
                QCOMPARE(row[0], u"Keyword");
                QVERIFY2(adGroups.contains(row[3]), "a keyword after its ad group");
                QCOMPARE(row.mid(9, 2), (QStringList{u"Exact"_qs, u"1.5"_qs}));
                QCOMPARE(row.mid(12, 2), (QStringList{url, mobile}));
                ++keywordRows;
            }
        }
        QCOMPARE(keywordRows, 10);
        QCOMPARE(campaigns.size(), 4); // 无地域 and the three regions
        QCOMPARE(splitUnits, 2);       // 无地域 holds each keyword and its 价格 phrase
        break;
    }
    }
}

// What the dialog and qrvn-expand refuse, with the choice each message is about.
void TestStructure::check_data()
{
    QTest::addColumn<StructureOptions>("options");
    QTest::addColumn<Field>("field");

    const StructureOptions good;
    QTest::newRow("the defaults") << good << Field::None;
    const auto with = [&](auto change) {
        StructureOptions o = good;
        change(o);
        return o;
    };
    QTest::newRow("bid with two decimals")
        << with([](auto& o) { o.bid = u"0.05"_qs; }) << Field::None;
    QTest::newRow("bid of three decimals")
        << with([](auto& o) { o.bid = u"1.005"_qs; }) << Field::Bid;
    QTest::newRow("bid of zero") << with([](auto& o) { o.bid = u"0.00"_qs; }) << Field::Bid;
    QTest::newRow("negative bid") << with([](auto& o) { o.bid = u"-1"_qs; }) << Field::Bid;
    QTest::newRow("bid in words") << with([](auto& o) { o.bid = u"一元"_qs; }) << Field::Bid;
    QTest::newRow("bid with an exponent") << with([](auto& o) { o.bid = u"1e2"_qs; }) << Field::Bid;
    QTest::newRow("unit size zero")
        << with([](auto& o) { o.unitSize = u"0"_qs; }) << Field::UnitSize;
    QTest::newRow("unit size negative")
        << with([](auto& o) { o.unitSize = u"-5"_qs; }) << Field::UnitSize;
    QTest::newRow("unit size not a number")
        << with([](auto& o) { o.unitSize = u"十"_qs; }) << Field::UnitSize;
    QTest::newRow("unit size of spaces: no limit")
        << with([](auto& o) { o.unitSize = u"  "_qs; }) << Field::None;
    QTest::newRow("address without http")
        << with([](auto& o) { o.url = u"www.a.com"_qs; }) << Field::Url;
    QTest::newRow("ftp address") << with([](auto& o) { o.url = u"ftp://a.com/"_qs; }) << Field::Url;
    QTest::newRow("https address, upper case")
        << with([](auto& o) { o.url = u"HTTPS://A.com"_qs; }) << Field::None;
    QTest::newRow("mobile address without a host")
        << with([](auto& o) { o.mobileUrl = u"http://"_qs; }) << Field::MobileUrl;
    QTest::newRow("mobile address alone, Chinese sheet")
        << with([](auto& o) { o.mobileUrl = u"http://m.a.com"_qs; }) << Field::None;
    QTest::newRow("mobile address alone, Google") << with([](auto& o) {
        o.layout = Layout::Google;
        o.mobileUrl = u"http://m.a.com"_qs;
    }) << Field::Url;
    QTest::newRow("Microsoft without a budget")
        << with([](auto& o) { o.layout = Layout::Microsoft; }) << Field::Budget;
    QTest::newRow("Microsoft with a budget") << with([](auto& o) {
        o.layout = Layout::Microsoft;
        o.budget = u"50"_qs;
    }) << Field::None;
    QTest::newRow("one plan without a name") << with([](auto& o) {
        o.planBy = Grouping::None;
        o.planName = u" "_qs;
    }) << Field::PlanName;
    QTest::newRow("unit name empty while units go by keyword")
        << with([](auto& o) { o.unitName.clear(); }) << Field::None;
}

void TestStructure::check()
{
    QFETCH(StructureOptions, options);
    QFETCH(Field, field);
    const StructureOptions::Problem problem = options.Check();
    QCOMPARE(problem.field, field);
    QCOMPARE(problem.message.isEmpty(), field == Field::None);
}

// The choices are kept in a GBK INI file: written and read back whole; a missing file, and every
// damaged value, give the default.
void TestStructure::optionsFile()
{
    QTemporaryDir dir;
    QCOMPARE(StructureOptions::Load(dir.path()), StructureOptions());

    StructureOptions chosen;
    chosen.layout = Layout::Microsoft;
    chosen.planBy = Grouping::None;
    chosen.planName = u"春季推广"_qs;
    chosen.unitBy = Grouping::Template;
    chosen.unitName = u"单元"_qs;
    chosen.unitSize = u"500"_qs;
    chosen.match = StructureOptions::Match::Broad;
    chosen.bid = u"2.35"_qs;
    chosen.url = u"https://example.com/landing?x=1"_qs;
    chosen.mobileUrl = u"http://m.example.com"_qs;
    chosen.budget = u"300"_qs;
    chosen.paused = true;
    QVERIFY(chosen.Save(dir.path()));
    QCOMPARE(StructureOptions::Load(dir.path()), chosen);
    const QString file = QDir(dir.path()).filePath(StructureOptions::kFileName);
    QVERIFY(Gbk::Decode(ReadAll(file)).contains(u"PlanName=春季推广\r\n"_qs));

    WriteAll(file, Gbk::Encode(u"[Structure]\r\nLayout=pdf\r\nPlanBy=city\r\nPlanName=\r\n"
                               "UnitSize=0\r\nMatch=\r\nBid=1.234\r\nUrl=a.com\r\n"
                               "MobileUrl=javascript:x\r\nBudget=-3\r\nPaused=yes\r\n"
                               "UnitBy=TEMPLATE\r\n"_qs));
    StructureOptions expected;
    expected.unitBy = Grouping::Template; // words are read without regard to case
    QCOMPARE(StructureOptions::Load(dir.path()), expected);
    WriteAll(file, QByteArray("\xFF\xFE\x00[garbage", 10));
    QCOMPARE(StructureOptions::Load(dir.path()), StructureOptions());
    QVERIFY(!chosen.Save(QString()));
}

// A target that cannot be created is reported before anything is written.
void TestStructure::unwritableTarget()
{
    QTemporaryDir dir;
    for (const auto format : {StructureExport::Format::Csv, StructureExport::Format::Xlsx}) {
        const QString path = dir.filePath(u"no/such/folder/s"_qs);
        StructureExport out(
            path, format, StructureOptions(), OriginNames(),
            [](std::uint64_t, RowOrigin&) { return QStringView(); }, 1);
        QVERIFY(!out.Open());
    }
}

QTEST_APPLESS_MAIN(TestStructure)
#include "tst_structure.moc"
