#include "MainLayout.h"
#include "MainWindowIds.h"

#include <QTest>

using namespace MainWindowIds;

// The main window's layout arithmetic, checked against positions worked out by hand for two
// window sizes and both states of the panels.
class TestMainLayout : public QObject {
    Q_OBJECT

private slots:
    void positions_data();
    void positions();
    void scaleTruncates();
};

namespace {

QHash<int, QSize> Buttons()
{
    QHash<int, QSize> s{
        {kClose, {36, 32}},     {kMax, {28, 26}},          {kMin, {28, 26}},
        {kMenu, {28, 26}},      {kFeedback, {28, 26}},     {kInsert, {72, 20}},
        {kImport, {64, 22}},    {kStart, {128, 25}},       {kCopy, {88, 25}},
        {kExport, {88, 25}},    {kClearAll, {88, 25}},     {kClearTicked, {88, 25}},
        {kToggleAsk, {16, 16}}, {kToggleNormal, {16, 16}}, {kToggleCustom, {16, 16}}};
    return s;
}

using Rects = QHash<int, QRect>;

} // namespace

void TestMainLayout::positions_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("normalShown");
    QTest::addColumn<int>("x1");
    QTest::addColumn<int>("x2");
    QTest::addColumn<Rects>("expected");

    QTest::newRow("1366 x 768, all panels")
        << QSize(1366, 768) << true << 360 << 860
        << Rects{{MainLayout::kAskPanel, {15, 110, 320, 158}},
                 {MainLayout::kNormalPanel, {15, 293, 320, 158}},
                 {MainLayout::kCustomPanel, {15, 476, 320, 216}},
                 {kToggleAsk, {15, 92, 16, 16}},
                 {kLabelAsk, {35, 90, 60, 18}},
                 {kCountAsk, {92, 92, 20, 15}},
                 {kToggleNormal, {15, 275, 16, 16}},
                 {kCountNormal, {105, 275, 20, 15}},
                 {kLabelCustom, {35, 456, 60, 18}},
                 {kInsert, {263, 456, 72, 20}},
                 {kImportLabel, {373, 52, 60, 20}},
                 {kImportPath, {443, 50, 300, 20}},
                 {kImport, {753, 49, 64, 22}},
                 {kRegionLabel, {384, 86, 50, 20}},
                 {kProvince, {444, 80, 140, 20}},
                 {kCity, {604, 80, 140, 20}},
                 {kRegionSwitch, {754, 84, 80, 20}},
                 {kKeywords, {373, 120, 474, 518}},
                 {kStart, {546, 658, 128, 25}},
                 {kResults, {873, 90, 479, 547}},
                 {kCopy, {1005, 658, 88, 25}},
                 {kExport, {1133, 658, 88, 25}},
                 {kClearAll, {986, 40, 88, 25}},
                 {kClearTicked, {1136, 40, 88, 25}},
                 {kClose, {1330, 0, 36, 32}},
                 {kMax, {1304, 3, 28, 26}},
                 {kMin, {1276, 3, 28, 26}},
                 {kMenu, {1238, 3, 28, 26}},
                 {kFeedback, {1200, 3, 28, 26}},
                 {kBanner, {50, 683, 1311, 20}},
                 {kBanner1, {50, 713, 1311, 20}}};

    // The smallest window, the ordinary-word panel collapsed: the custom group moves up.
    QTest::newRow("1100 x 600, ordinary-word panel collapsed")
        << QSize(1100, 600) << false << 289 << 692
        << Rects{{MainLayout::kAskPanel, {15, 110, 257, 123}},
                 {kToggleNormal, {15, 240, 16, 16}},
                 {kLabelNormal, {35, 238, 60, 18}},
                 {kToggleCustom, {15, 265, 16, 16}},
                 {kLabelCustom, {35, 263, 60, 18}},
                 {kInsert, {200, 263, 72, 20}},
                 {MainLayout::kCustomPanel, {15, 283, 257, 241}},
                 {kImportPath, {367, 50, 241, 20}},
                 {kImport, {616, 49, 64, 22}},
                 {kProvince, {368, 80, 112, 20}},
                 {kCity, {496, 80, 112, 20}},
                 {kRegionSwitch, {616, 84, 64, 20}},
                 {kKeywords, {299, 120, 383, 350}},
                 {kStart, {426, 490, 128, 25}},
                 {kResults, {702, 90, 386, 379}},
                 {kCopy, {788, 490, 88, 25}},
                 {kExport, {916, 490, 88, 25}},
                 {kClearAll, {720, 40, 88, 25}},
                 {kClose, {1064, 0, 36, 32}},
                 {kFeedback, {934, 3, 28, 26}},
                 {kBanner1, {50, 545, 1045, 20}}};
}

void TestMainLayout::positions()
{
    QFETCH(QSize, window);
    QFETCH(bool, normalShown);
    QFETCH(int, x1);
    QFETCH(int, x2);
    QFETCH(Rects, expected);

    const MainLayout l =
        MainLayout::Compute(window.width(), window.height(), {true, normalShown, true}, Buttons());
    QCOMPARE(l.x1, x1);
    QCOMPARE(l.x2, x2);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(l.Rect(it.key()), it.value());
    QCOMPARE(l.rects.contains(MainLayout::kNormalPanel), normalShown);
}

void TestMainLayout::scaleTruncates()
{
    QCOMPARE(MainLayout::Scale(1366, 360), 360);
    QCOMPARE(MainLayout::Scale(1365, 360), 359); // 359.74 truncated, not rounded
    QCOMPARE(MainLayout::ResultColumnWidth(1366), 362);
}

QTEST_APPLESS_MAIN(TestMainLayout)
#include "tst_mainlayout.moc"
