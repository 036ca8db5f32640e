#include "ExpansionEngine.h"
#include "ExportWriter.h"
#include "OriginNames.h"
#include "PhraseIndex.h"
#include "RegionTable.h"
#include "ResultList.h"
#include "TemplateStore.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

Q_DECLARE_METATYPE(RegionChoice)

using Row = std::pair<QString, RowOrigin>;
Q_DECLARE_METATYPE(QList<Row>)

namespace {

QStringList Run(const QStringList& keywords, const QStringList& templates,
                const RegionChoice& region)
{
    QStringList out;
    const auto outcome = ExpansionEngine::Generate(keywords, templates, region, [&](QStringView p) {
        out.append(p.toString());
        return true;
    });
    if (outcome != ExpansionEngine::Outcome::Completed)
        qFatal("generation did not complete");
    return out;
}

RegionChoice Region(const QString& province, const QString& city, bool enabled = true)
{
    auto region = RegionChoice::ForSelection(province, city);
    if (!region)
        qFatal("no such region");
    region->enabled = enabled;
    return *region;
}

QStringList Prefixed(const QStringList& entries, const QString& suffix)
{
    QStringList out;
    for (const QString& e : entries)
        out.append(e + suffix);
    return out;
}

QStringList Wrapped(const QStringList& entries, const QString& before, const QString& after)
{
    QStringList out;
    for (const QString& e : entries)
        out.append(before + e + after);
    return out;
}

} // namespace

class TestExpansion : public QObject {
    Q_OBJECT
private slots:
    void regionTable();
    void cityLists_data();
    void cityLists();
    void regionSelection_data();
    void regionSelection();
    void split_data();
    void split();
    void generate_data();
    void generate();
    void options_data();
    void options();
    void uniqueIndexGrowsAndFindsEquals();
    void dedupeMatchesASet_data();
    void dedupeMatchesASet();
    void writeMatchesPhraseByPhrase_data();
    void writeMatchesPhraseByPhrase();
    void phraseIndexSlots_data();
    void phraseIndexSlots();
    void countMatchesGeneration();
    void cancelAndRefusal_data();
    void cancelAndRefusal();
    void resultList();
    void origins_data();
    void origins();
};

void TestExpansion::regionTable()
{
    const QStringList& provinces = RegionTable::ProvinceEntries();
    QCOMPARE(provinces.size(), 35);
    QCOMPARE(provinces.first(), u"全国"_qs);
    QCOMPARE(provinces[1], u"北京"_qs);
    QCOMPARE(provinces.last(), u"澳门"_qs);
    qsizetype cities = 0;
    for (const QString& p : provinces) {
        const QStringList list = RegionTable::CityEntries(p);
        QCOMPARE(list.first(), p);
        cities += list.size() - 1;
        // A result row names its region within these.
        QVERIFY(list.size() <= ResultList::kMaxRegionEntries);
    }
    QVERIFY(provinces.size() <= ResultList::kMaxRegionEntries);
    QCOMPARE(cities, 352);
    QVERIFY(RegionTable::CityEntries(u"火星").isEmpty());
    QVERIFY(RegionTable::CityEntries(QString()).isEmpty());
}

void TestExpansion::cityLists_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("last");
    QTest::newRow("江苏") << u"江苏"_qs << 14 << u"常州"_qs << u"镇江"_qs;
    QTest::newRow("海南") << u"海南"_qs << 14 << u"海口"_qs << u"临高"_qs;
    QTest::newRow("青海 has its own 海南") << u"青海"_qs << 9 << u"果洛"_qs << u"玉树"_qs;
    QTest::newRow("广东") << u"广东"_qs << 22 << u"潮州"_qs << u"珠海"_qs;
    for (const char16_t* single :
         {u"全国", u"北京", u"上海", u"天津", u"重庆", u"香港", u"台湾", u"澳门"}) {
        const QString name = QString::fromUtf16(single);
        QTest::newRow(qPrintable(name)) << name << 1 << QString() << name;
    }
}

void TestExpansion::cityLists()
{
    QFETCH(QString, province);
    QFETCH(int, size);
    QFETCH(QString, second);
    QFETCH(QString, last);
    const QStringList list = RegionTable::CityEntries(province);
    QCOMPARE(list.size(), size);
    if (size > 1)
        QCOMPARE(list[1], second);
    QCOMPARE(list.last(), last);
    if (province == u"青海")
        QVERIFY(list.contains(u"海南"_qs));
}

void TestExpansion::regionSelection_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<bool>("valid");
    QTest::newRow("country") << u"全国"_qs << u"全国"_qs << true;
    QTest::newRow("whole province") << u"江苏"_qs << u"江苏"_qs << true;
    QTest::newRow("one city") << u"江苏"_qs << u"南京"_qs << true;
    QTest::newRow("city of another province") << u"江苏"_qs << u"杭州"_qs << false;
    QTest::newRow("unknown province") << u"火星"_qs << u"火星"_qs << false;
    QTest::newRow("country has no cities") << u"全国"_qs << u"北京"_qs << false;
}

void TestExpansion::regionSelection()
{
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(bool, valid);
    QCOMPARE(RegionChoice::ForSelection(province, city).has_value(), valid);
    const RegionChoice start = RegionChoice::Default();
    QVERIFY(start.enabled);
    QCOMPARE(start.province, u"全国"_qs);
    QCOMPARE(start.cityEntries, QStringList{u"全国"_qs});
}

void TestExpansion::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("keywords");
    QTest::newRow("blank line and outer spaces")
        << u"手机\r\n\r\n  电脑  "_qs << QStringList{u"手机"_qs, u"电脑"_qs};
    QTest::newRow("trailing space before CR kept")
        << u"手机 \r\n电脑"_qs << QStringList{u"手机 "_qs, u"电脑"_qs};
    QTest::newRow("white-space line dropped")
        << u"a\r\n \t \r\nb"_qs << QStringList{u"a"_qs, u"b"_qs};
    QTest::newRow("lone LF does not split") << u"a\nb"_qs << QStringList{u"a\nb"_qs};
    QTest::newRow("lone CR splits") << u"a\rb"_qs << QStringList{u"a"_qs, u"b"_qs};
    QTest::newRow("single") << u"手机"_qs << QStringList{u"手机"_qs};
    QTest::newRow("empty") << QString() << QStringList{};
    QTest::newRow("equal keywords kept") << u"a\r\na"_qs << QStringList{u"a"_qs, u"a"_qs};
}

void TestExpansion::split()
{
    QFETCH(QString, text);
    QFETCH(QStringList, keywords);
    QCOMPARE(ExpansionEngine::SplitKeywords(text), keywords);
}

void TestExpansion::generate_data()
{
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QStringList>("templates");
    QTest::addColumn<RegionChoice>("region");
    QTest::addColumn<QStringList>("results");

    const QStringList phone{u"手机"_qs};
    const QStringList strong{u"地域+主词+哪家强"_qs};
    QTest::newRow("plain templates, switch off")
        << phone << QStringList{u"主词+怎么样"_qs, u"免费+主词"_qs}
        << Region(u"全国"_qs, u"全国"_qs, false)
        << QStringList{u"手机"_qs, u"手机怎么样"_qs, u"免费手机"_qs};
    QTest::newRow("whole country")
        << phone << strong << RegionChoice::Default()
        << (QStringList{u"手机"_qs} + Prefixed(RegionTable::ProvinceEntries(), u"手机哪家强"_qs));
    QTest::newRow("whole province")
        << phone << strong << Region(u"江苏"_qs, u"江苏"_qs)
        << (QStringList{u"手机"_qs} +
            Prefixed(RegionTable::CityEntries(u"江苏"), u"手机哪家强"_qs));
    QTest::newRow("one city") << phone << strong << Region(u"江苏"_qs, u"南京"_qs)
                              << QStringList{u"手机"_qs, u"南京手机哪家强"_qs};
    QTest::newRow("switch off, city still chosen")
        << phone << strong << Region(u"江苏"_qs, u"南京"_qs, false)
        << QStringList{u"手机"_qs, u"南京手机哪家强"_qs};
    QTest::newRow("switch off, whole province: placeholder vanishes")
        << phone << strong << Region(u"江苏"_qs, u"江苏"_qs, false)
        << QStringList{u"手机"_qs, u"手机哪家强"_qs};
    QTest::newRow("template without region ignores the region")
        << phone << QStringList{u"主词+价格"_qs} << RegionChoice::Default()
        << QStringList{u"手机"_qs, u"手机价格"_qs};
    QTest::newRow("spaces removed")
        << QStringList{u"空调"_qs} << QStringList{u"北京 主词 酒店"_qs} << RegionChoice::Default()
        << QStringList{u"空调"_qs, u"北京空调酒店"_qs};
    QTest::newRow("every placeholder replaced")
        << QStringList{u"a"_qs} << QStringList{u"主词地域主词地域"_qs}
        << Region(u"江苏"_qs, u"南京"_qs) << QStringList{u"a"_qs, u"a南京a南京"_qs};
    QTest::newRow("keyword containing the region mark")
        << QStringList{u"地域x"_qs} << QStringList{u"主词+好"_qs} << Region(u"江苏"_qs, u"南京"_qs)
        << QStringList{u"地域x"_qs, u"南京x好"_qs};
    QTest::newRow("keyword and template form the region mark together")
        << QStringList{u"x地"_qs, u"域y"_qs} << QStringList{u"主词+域好"_qs, u"地+主词"_qs}
        << Region(u"江苏"_qs, u"南京"_qs) << QStringList{u"x地"_qs, u"x南京好"_qs, u"地x地"_qs,
                                                         u"域y"_qs, u"域y域好"_qs, u"南京y"_qs};
    QTest::newRow("two keyword copies form the mark, whole province")
        << QStringList{u"域地"_qs} << QStringList{u"主词主词"_qs} << Region(u"海南"_qs, u"海南"_qs)
        << (QStringList{u"域地"_qs} +
            Wrapped(RegionTable::CityEntries(u"海南"), u"域"_qs, u"地"_qs));
    QTest::newRow("equal keywords give equal blocks")
        << QStringList{u"a"_qs, u"a"_qs} << QStringList{u"主词+b"_qs} << RegionChoice::Default()
        << QStringList{u"a"_qs, u"ab"_qs, u"a"_qs, u"ab"_qs};
    QTest::newRow("no templates") << phone << QStringList{} << RegionChoice::Default()
                                  << QStringList{u"手机"_qs};
    QTest::newRow("template order kept")
        << phone << QStringList{u"主词+1"_qs, u"2+主词"_qs, u"主词+1"_qs} << RegionChoice::Default()
        << QStringList{u"手机"_qs, u"手机1"_qs, u"2手机"_qs, u"手机1"_qs};
}

void TestExpansion::generate()
{
    QFETCH(QStringList, keywords);
    QFETCH(QStringList, templates);
    QFETCH(RegionChoice, region);
    QFETCH(QStringList, results);
    QCOMPARE(Run(keywords, templates, region), results);
    const ExpansionEngine::Size size = ExpansionEngine::Measure(keywords, templates, region);
    QCOMPARE(size.results, std::uint64_t(results.size()));
    QCOMPARE(size.characters, std::uint64_t(results.join(QString()).size()));
}

void TestExpansion::options_data()
{
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QStringList>("templates");
    QTest::addColumn<RegionChoice>("region");
    QTest::addColumn<bool>("dedupe");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QStringList>("results");

    const RegionChoice off = Region(u"全国"_qs, u"全国"_qs, false);
    const QStringList brands{u"主词+怎么样"_qs, u"主词+十大品牌"_qs};
    QTest::newRow("repeats across keywords")
        << QStringList{u"手机"_qs, u"手机"_qs} << QStringList{u"主词+价格"_qs} << off << true << 0
        << QStringList{u"手机"_qs, u"手机价格"_qs};
    QTest::newRow("repeats across templates: separators and spaces vanish")
        << QStringList{u"a"_qs} << QStringList{u"主词+b"_qs, u"主词b"_qs, u"主词 + b"_qs} << off
        << true << 0 << QStringList{u"a"_qs, u"ab"_qs};
    QTest::newRow("a keyword equal to an earlier phrase goes, the first stays")
        << QStringList{u"ab"_qs, u"a"_qs} << QStringList{u"主词+b"_qs} << off << true << 0
        << QStringList{u"ab"_qs, u"abb"_qs, u"a"_qs};
    QTest::newRow("limit between two lengths") << QStringList{u"手机"_qs} << brands << off << false
                                               << 5 << QStringList{u"手机"_qs, u"手机怎么样"_qs};
    QTest::newRow("limit at the longest")
        << QStringList{u"手机"_qs} << brands << off << false << 6
        << QStringList{u"手机"_qs, u"手机怎么样"_qs, u"手机十大品牌"_qs};
    QTest::newRow("limit below every phrase, the keyword included")
        << QStringList{u"手机"_qs} << brands << off << false << 1 << QStringList{};
    QTest::newRow("both") << QStringList{u"手机"_qs, u"手机"_qs} << brands << off << true << 5
                          << QStringList{u"手机"_qs, u"手机怎么样"_qs};
    QTest::newRow("region run: three-character provinces over the limit")
        << QStringList{u"手机"_qs} << QStringList{u"地域+主词"_qs} << RegionChoice::Default()
        << false << 4
        << (QStringList{u"手机"_qs} + Prefixed(RegionTable::ProvinceEntries(), u"手机"_qs)
                                          .filter(QRegularExpression(u"^.{1,4}$"_qs)));
    QTest::newRow("a character beyond the basic plane counts once")
        << QStringList{u"😀"_qs} << QStringList{u"主词+ab"_qs} << off << false << 3
        << QStringList{u"😀"_qs, u"😀ab"_qs};
}

void TestExpansion::options()
{
    QFETCH(QStringList, keywords);
    QFETCH(QStringList, templates);
    QFETCH(RegionChoice, region);
    QFETCH(bool, dedupe);
    QFETCH(int, maxLength);
    QFETCH(QStringList, results);
    const ExpansionOptions options{dedupe, maxLength};

    ResultList list;
    QCOMPARE(ExpansionEngine::GenerateInto(keywords, templates, region, list, options),
             ExpansionEngine::Outcome::Completed);
    QStringList into;
    for (qsizetype i = 0; i < list.Size(); ++i)
        into.append(list.At(i).toString());
    QCOMPARE(into, results);

    // The stream gives the same phrases.
    QStringList streamed;
    ExpansionEngine::Generate(
        keywords, templates, region,
        [&](QStringView p) {
            streamed.append(p.toString());
            return true;
        },
        {}, options);
    QCOMPARE(streamed, results);

    // The count is exact for the length limit and the most there can be with dedupe.
    const ExpansionEngine::Size size =
        ExpansionEngine::Measure(keywords, templates, region, options);
    if (dedupe) {
        QVERIFY(size.results >= std::uint64_t(results.size()));
    } else {
        QCOMPARE(size.results, std::uint64_t(results.size()));
        QCOMPARE(size.characters, std::uint64_t(results.join(QString()).size()));
    }
}

void TestExpansion::uniqueIndexGrowsAndFindsEquals()
{
    ResultList list; // no size hint: the index grows as blocks come
    for (int block = 0; block < 5; ++block) {
        const qsizetype first = list.Size();
        for (int i = 0; i < 1000; ++i)
            QVERIFY(list.Append(QString::number((block * 1000 + i) % 3000)));
        QVERIFY(list.Append(u"同一块内重复"_qs));
        QVERIFY(list.Append(u"同一块内重复"_qs));
        list.DedupeFrom(first);
    }
    QCOMPARE(list.Size(), 3001);
    QCOMPARE(list.At(0), u"0");
    QCOMPARE(list.At(1000), u"同一块内重复");
    QCOMPARE(list.At(3000), u"2999");
    list.DedupeFrom(list.Size()); // an empty block changes nothing
    QCOMPARE(list.Size(), 3001);
}

// Repeats dropped while streaming and in the window's list, against a set of the phrases seen, on
// runs of thousands of phrases: the first of a repeat may be a keyword, a region phrase of an
// earlier keyword or of the same one, and is found again from its place to be compared.
void TestExpansion::dedupeMatchesASet_data()
{
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QStringList>("templates");
    QTest::addColumn<RegionChoice>("region");
    QTest::addColumn<int>("maxLength");

    QStringList twice;
    for (int i = 0; i < 60; ++i)
        twice.append(u"关键词%1"_qs.arg(i / 2));
    QTest::newRow("every keyword twice, whole country")
        << twice << QStringList{u"地域+主词"_qs, u"主词+地域+价格"_qs} << RegionChoice::Default()
        << 0;
    QTest::newRow("keywords equal to region phrases of earlier keywords")
        << QStringList{u"手机"_qs,     u"上海手机"_qs, u"手机上海"_qs,
                       u"北京手机"_qs, u"澳门手机"_qs, u"手机"_qs}
        << QStringList{u"地域+主词"_qs, u"主词"_qs, u"主词+地域"_qs} << RegionChoice::Default()
        << 0;
    QTest::newRow("a whole province, with a length limit")
        << (twice.mid(0, 20) + QStringList{u"南京关键词1"_qs, u"关键词1"_qs})
        << QStringList{u"地域+主词"_qs, u"主词"_qs} << Region(u"江苏"_qs, u"江苏"_qs) << 7;
    QTest::newRow("one region, switch off")
        << twice << QStringList{u"地域+主词"_qs, u"南京+主词"_qs}
        << Region(u"江苏"_qs, u"南京"_qs, false) << 0;
}

void TestExpansion::dedupeMatchesASet()
{
    QFETCH(QStringList, keywords);
    QFETCH(QStringList, templates);
    QFETCH(RegionChoice, region);
    QFETCH(int, maxLength);

    QStringList expected;
    QSet<QString> seen;
    ExpansionEngine::Generate(keywords, templates, region,
                              [&](QStringView p) {
                                  if (!seen.contains(p.toString())) {
                                      seen.insert(p.toString());
                                      expected.append(p.toString());
                                  }
                                  return true;
                              },
                              {}, {false, maxLength});
    QVERIFY(std::uint64_t(expected.size()) <
            ExpansionEngine::Measure(keywords, templates, region, {}).results);

    QStringList streamed;
    QCOMPARE(ExpansionEngine::Generate(keywords, templates, region,
                                       [&](QStringView p) {
                                           streamed.append(p.toString());
                                           return true;
                                       },
                                       {}, {true, maxLength}),
             ExpansionEngine::Outcome::Completed);
    QCOMPARE(streamed, expected);

    ResultList list;
    ExpansionEngine::GenerateInto(keywords, templates, region, list, {true, maxLength});
    QCOMPARE(list.Size(), expected.size());
    for (qsizetype i = 0; i < list.Size(); ++i)
        QCOMPARE(list.At(i), expected[i]);
}

// A run written from encoded pieces gives the very bytes of its phrases written one by one, in
// every encoding and layout, repeats dropped or not: also where a piece cannot simply be joined
// (a surrogate pair across a region, CSV quotes), where a phrase encodes to nothing or is empty.
void TestExpansion::writeMatchesPhraseByPhrase_data()
{
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QStringList>("templates");
    QTest::addColumn<RegionChoice>("region");
    QTest::addColumn<int>("maxLength");

    const RegionChoice off = Region(u"全国"_qs, u"全国"_qs, false);
    QStringList twice;
    for (int i = 0; i < 40; ++i)
        twice.append(u"关键词%1"_qs.arg(i / 2));
    QTest::newRow("every keyword twice, whole country")
        << twice << QStringList{u"地域+主词"_qs, u"主词+地域+哪家强"_qs} << RegionChoice::Default()
        << 0;
    QTest::newRow("a pair across an empty region")
        << QStringList{u"手机"_qs, u"a\U0001F600"_qs}
        << QStringList{u"主词+"_qs + QChar(0xD83D) + u"地域"_qs + QChar(0xDE00), u"地域"_qs,
                       u"主词"_qs}
        << off << 0;
    QTest::newRow("quotes, commas and line breaks")
        << QStringList{u"a,b"_qs, u"他说\"好\""_qs, u"手机"_qs}
        << QStringList{u"地域+主词"_qs, u"主词+,+地域"_qs} << Region(u"江苏"_qs, u"江苏"_qs) << 0;
    QTest::newRow("nothing to encode, keyword holding the mark, length limit")
        << QStringList{u"\u00AD"_qs, u"地域手机"_qs, u"\u0E01"_qs}
        << QStringList{u"地域+主词"_qs, u"主词+地域+地域"_qs} << RegionChoice::Default() << 8;
}

void TestExpansion::writeMatchesPhraseByPhrase()
{
    QFETCH(QStringList, keywords);
    QFETCH(QStringList, templates);
    QFETCH(RegionChoice, region);
    QFETCH(int, maxLength);
    using Writer = ExportWriter;
    for (const auto& [encoding, layout] :
         {std::pair(Writer::Encoding::Gbk, Writer::Layout::Lines),
          std::pair(Writer::Encoding::Utf8, Writer::Layout::Lines),
          std::pair(Writer::Encoding::Utf8, Writer::Layout::Csv)}) {
        for (const bool dedupe : {false, true}) {
            const ExpansionOptions options{dedupe, maxLength};
            QBuffer one, pieces;
            one.open(QIODevice::WriteOnly);
            pieces.open(QIODevice::WriteOnly);
            Writer byPhrase(one, encoding, layout);
            ExpansionEngine::Generate(
                keywords, templates, region,
                [&](QStringView p) {
                    byPhrase.Write(p);
                    return true;
                },
                {}, options);
            QVERIFY(byPhrase.Finish());
            Writer byPieces(pieces, encoding, layout);
            QCOMPARE(ExpansionEngine::Write(keywords, templates, region, byPieces, options),
                     ExpansionEngine::Outcome::Completed);
            QVERIFY(byPieces.Finish());
            QVERIFY(one.data().size() > 20);
            QCOMPARE(pieces.data(), one.data());
        }
    }
}

// Both slot widths: tokens as high as their limit allows, an index grown from nothing, a phrase
// equal to one of many earlier ones found, a different one with the same hash not.
void TestExpansion::phraseIndexSlots_data()
{
    QTest::addColumn<bool>("wide");
    QTest::addColumn<quint64>("tokenLimit");
    QTest::newRow("32-bit slots, 25-bit tokens") << false << quint64(ResultList::kMaxPhrases);
    QTest::newRow("64-bit slots, 40-bit tokens") << true << (quint64(1) << 40);
}

namespace {

template <typename Slot> void CheckPhraseIndex(std::uint64_t tokenLimit)
{
    QVERIFY(PhraseIndex<Slot>::Fits(tokenLimit));
    // Phrase i stands at token tokenLimit - 1 - i; 3000 distinct phrases, each offered twice.
    // The hash tells lengths apart only, so the comparison decides between most of them.
    QStringList phrases;
    PhraseIndex<Slot> index(tokenLimit);
    const auto phraseOf = [&](std::uint64_t token) {
        return QStringView(phrases[qsizetype(tokenLimit - 1 - token)]);
    };
    const auto hashOf = [](QStringView p) {
        return std::uint64_t(p.size()) * 0x9E3779B97F4A7C15ull;
    };
    const auto hashAt = [&](std::uint64_t token) { return hashOf(phraseOf(token)); };
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3000; ++i) {
            const QString phrase = u"短语%1"_qs.arg(i);
            if (round == 0)
                phrases.append(phrase);
            QVERIFY(index.Reserve(index.Size() + 1, hashAt));
            const bool added =
                index.Insert(hashOf(phrase), tokenLimit - 1 - std::uint64_t(i),
                             [&](std::uint64_t earlier) { return phraseOf(earlier) == phrase; });
            QCOMPARE(added, round == 0);
        }
    }
    QCOMPARE(index.Size(), quint64(3000));
}

} // namespace

void TestExpansion::phraseIndexSlots()
{
    QFETCH(bool, wide);
    QFETCH(quint64, tokenLimit);
    if (wide)
        CheckPhraseIndex<std::uint64_t>(tokenLimit);
    else
        CheckPhraseIndex<std::uint32_t>(tokenLimit);
}

void TestExpansion::countMatchesGeneration()
{
    // The headline job: 500 keywords, 20 region templates, the whole country.
    QStringList keywords;
    for (int i = 0; i < 500; ++i)
        keywords.append(QStringLiteral("关键词%1").arg(i));
    QStringList templates;
    for (int i = 0; i < 20; ++i)
        templates.append(QStringLiteral("地域+主词+%1").arg(i));
    QCOMPARE(ExpansionEngine::CountResults(keywords, templates, RegionChoice::Default()),
             std::uint64_t(350500));

    ResultList list;
    QCOMPARE(ExpansionEngine::Generate(keywords, templates, RegionChoice::Default(),
                                       [&](QStringView p) { return list.Append(p); }),
             ExpansionEngine::Outcome::Completed);
    QCOMPARE(list.Size(), 350500);
    QCOMPARE(list.At(1), u"全国关键词0"
                         u"0");
    QCOMPARE(list.At(350499), u"澳门关键词499"
                              u"19");
}

void TestExpansion::cancelAndRefusal_data()
{
    QTest::addColumn<bool>("dedupe");
    QTest::newRow("every phrase") << false;
    QTest::newRow("repeats dropped") << true;
}

void TestExpansion::cancelAndRefusal()
{
    QFETCH(bool, dedupe);
    const ExpansionOptions options{dedupe, 0};
    const QStringList keywords{u"a"_qs, u"b"_qs, u"c"_qs};
    const QStringList templates{u"地域+主词"_qs};

    std::stop_source stop;
    int seen = 0;
    const auto cancelled = ExpansionEngine::Generate(
        keywords, templates, RegionChoice::Default(),
        [&](QStringView) {
            if (++seen == 2)
                stop.request_stop();
            return true;
        },
        stop.get_token(), options);
    QCOMPARE(cancelled, ExpansionEngine::Outcome::Cancelled);
    QCOMPARE(seen, 36); // the keyword under way is finished, no further one is started

    int accepted = 0;
    const auto refused = ExpansionEngine::Generate(
        keywords, templates, RegionChoice::Default(), [&](QStringView) { return ++accepted < 5; },
        {}, options);
    QCOMPARE(refused, ExpansionEngine::Outcome::SinkRefused);
    QCOMPARE(accepted, 5);
}

void TestExpansion::resultList()
{
    ResultList list;
    const QString longPhrase(600, QChar(u'长'));
    for (const QString& p : {u"a"_qs, QString(), longPhrase, u"手机"_qs})
        QVERIFY(list.Append(p));
    QCOMPARE(list.Size(), 4);
    QCOMPARE(list.At(1), QStringView());
    QCOMPARE(list.At(2).size(), 600);
    QCOMPARE(list.RowText(2).size(), ResultList::kRowTextMax);
    QCOMPARE(list.PickRows({1, 2, 3, 9}),
             (QStringList{QString(), longPhrase.left(511), u"手机"_qs}));

    const ResultList kept = list.Without({0, 2, 7});
    QCOMPARE(kept.Size(), 2);
    QCOMPARE(kept.At(0), QStringView());
    QCOMPARE(kept.At(1), u"手机");
    QCOMPARE(list.Size(), 4); // the original is untouched
    QCOMPARE(list.Without({}).At(2), longPhrase);
    list.Clear();
    QVERIFY(list.IsEmpty());

    // A run past the limits is refused phrase by phrase, the list left as it was.
    QVERIFY(ResultList::CanHold(ResultList::kMaxPhrases, ResultList::kMaxCharacters));
    QVERIFY(!ResultList::CanHold(ResultList::kMaxPhrases + 1, 0));
    QVERIFY(!ResultList::CanHold(1, ResultList::kMaxCharacters + 1));
}

// Every row keeps where it came from: the keyword's own row is template 0, a region template run
// over a list takes the entry, the one region chosen is the single region, and a template without
// a region (or with the switch off and no city) has none. Repeats dropped and rows cleared keep
// rows and origins together, and a streamed run's tokens find their phrases and origins again.
void TestExpansion::origins_data()
{
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QStringList>("templates");
    QTest::addColumn<RegionChoice>("region");
    QTest::addColumn<bool>("dedupe");
    QTest::addColumn<QList<Row>>("rows");

    constexpr int none = RowOrigin::kNoRegion;
    const QStringList templates{u"主词+怎么样"_qs, u"地域+主词"_qs};
    QList<Row> province{{u"手机"_qs, {0, 0, none}}, {u"手机怎么样"_qs, {0, 1, none}}};
    const QStringList cities = RegionTable::CityEntries(u"江苏");
    for (int e = 0; e < cities.size(); ++e)
        province.append({cities[e] + u"手机"_qs, {0, 2, e}});
    QTest::newRow("a whole province") << QStringList{u"手机"_qs} << templates
                                      << Region(u"江苏"_qs, u"江苏"_qs) << false << province;
    QTest::newRow("one city") << QStringList{u"手机"_qs, u"电脑"_qs} << templates
                              << Region(u"江苏"_qs, u"南京"_qs) << false
                              << QList<Row>{{u"手机"_qs, {0, 0, none}},
                                            {u"手机怎么样"_qs, {0, 1, none}},
                                            {u"南京手机"_qs, {0, 2, RowOrigin::kSingleRegion}},
                                            {u"电脑"_qs, {1, 0, none}},
                                            {u"电脑怎么样"_qs, {1, 1, none}},
                                            {u"南京电脑"_qs, {1, 2, RowOrigin::kSingleRegion}}};
    QTest::newRow("switch off, no city: the mark vanishes")
        << QStringList{u"手机"_qs} << templates << Region(u"江苏"_qs, u"江苏"_qs, false) << false
        << QList<Row>{{u"手机"_qs, {0, 0, none}},
                      {u"手机怎么样"_qs, {0, 1, none}},
                      {u"手机"_qs, {0, 2, none}}};
    QTest::newRow("repeats dropped: the first row of a phrase keeps its origin")
        << QStringList{u"手机"_qs, u"电脑"_qs, u"手机"_qs}
        << QStringList{u"主词"_qs, u"地域+主词"_qs} << Region(u"江苏"_qs, u"南京"_qs) << true
        << QList<Row>{{u"手机"_qs, {0, 0, none}},
                      {u"南京手机"_qs, {0, 2, RowOrigin::kSingleRegion}},
                      {u"电脑"_qs, {1, 0, none}},
                      {u"南京电脑"_qs, {1, 2, RowOrigin::kSingleRegion}}};
}

void TestExpansion::origins()
{
    QFETCH(QStringList, keywords);
    QFETCH(QStringList, templates);
    QFETCH(RegionChoice, region);
    QFETCH(bool, dedupe);
    QFETCH(QList<Row>, rows);
    const ExpansionOptions options{dedupe, 0};

    ResultList list;
    QCOMPARE(ExpansionEngine::GenerateInto(keywords, templates, region, list, options),
             ExpansionEngine::Outcome::Completed);
    QList<Row> held;
    for (qsizetype i = 0; i < list.Size(); ++i)
        held.append({list.At(i).toString(), list.OriginAt(i)});
    QCOMPARE(held, rows);

    QList<Row> streamed;
    QList<std::uint64_t> tokens;
    ExpansionEngine::GenerateWithOrigins(
        keywords, templates, region,
        [&](QStringView phrase, const RowOrigin& origin, std::uint64_t token) {
            streamed.append({phrase.toString(), origin});
            tokens.append(token);
            return true;
        },
        options);
    QCOMPARE(streamed, rows);
    PhraseRecall recall(keywords, templates, region);
    for (qsizetype i = tokens.size() - 1; i >= 0; --i) {
        QVERIFY(tokens[i] < recall.TokenLimit());
        RowOrigin origin;
        QCOMPARE(recall.At(tokens[i], origin), rows[i].first);
        QCOMPARE(origin, rows[i].second);
    }

    // The names behind the indices.
    const OriginNames& names = list.Names();
    const RowOrigin& last = rows.last().second;
    QCOMPARE(names.Keyword(last), keywords[last.keyword]);
    QCOMPARE(names.Template(rows.first().second), u"主词");
    QCOMPARE(names.Template(last), templates[last.templ - 1]);

    // Rows cleared leave the others with their own origins.
    const ResultList kept = list.Without({0});
    QCOMPARE(kept.Size(), list.Size() - 1);
    QCOMPARE(kept.Names().keywords, keywords);
    for (qsizetype i = 0; i < kept.Size(); ++i) {
        QCOMPARE(kept.At(i), rows[i + 1].first);
        QCOMPARE(kept.OriginAt(i), rows[i + 1].second);
    }
}

QTEST_APPLESS_MAIN(TestExpansion)
#include "tst_expansion.moc"
