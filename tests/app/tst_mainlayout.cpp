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
    void nothingOverlapsOrIsCut_data();
    void nothingOverlapsOrIsCut();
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

namespace {

// The texts as the window's fonts measure them, with the largest counts: 10,000 templates of each
// group, a 20,000,000-row counter and an expected count of eight digits.
QHash<int, QSize> MeasuredTexts(int counterWidth)
{
    QHash<int, QSize> s = Buttons();
    s.insert({{kLabelAsk, {48, 18}},
              {kLabelNormal, {60, 18}},
              {kLabelCustom, {60, 18}},
              {kCountAsk, {34, 18}},
              {kCountNormal, {34, 18}},
              {kCountCustom, {34, 18}},
              {kImportLabel, {60, 18}},
              {kRegionLabel, {48, 18}},
              {kRegionSwitch, {66, 17}},
              {kProvince, {66, 22}},
              {kEstimate, {110, 21}},
              {kDedupe, {66, 17}},
              {kLengthLimit, {66, 17}},
              {kMaxLength, {38, 17}},
              {MainLayout::kTemplatesCaption, {57, 20}},
              {MainLayout::kTemplatesTotal, {40, 20}},
              {MainLayout::kTemplatesUnit, {15, 20}},
              {MainLayout::kResultsCaption, {61, 20}},
              {MainLayout::kTickCounter, {counterWidth, 20}}});
    return s;
}

bool InMiddleColumn(int id)
{
    return QList<int>{kImportLabel, kImportPath,   kImport,   kRegionLabel, kProvince,
                      kCity,        kRegionSwitch, kKeywords, kStart,       kEstimate}
        .contains(id);
}

} // namespace

void TestMainLayout::nothingOverlapsOrIsCut_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("counterWidth");
    for (const QSize& window : {QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080)}) {
        QTest::addRow("%dx%d, counter 0/0", window.width(), window.height()) << window << 25;
        QTest::addRow("%dx%d, counter 9550000/9550000", window.width(), window.height())
            << window << 115;
        QTest::addRow("%dx%d, counter 20000000/20000000", window.width(), window.height())
            << window << 130;
    }
}

void TestMainLayout::nothingOverlapsOrIsCut()
{
    QFETCH(QSize, window);
    QFETCH(int, counterWidth);
    const QHash<int, QSize> sizes = MeasuredTexts(counterWidth);
    const MainLayout l =
        MainLayout::Compute(window.width(), window.height(), {true, true, true}, sizes);
    // Overlaps the window is drawn with: the max button over the close button's edge, and the
    // upper promotion line over the foot of the custom panel.
    const QList<QPair<int, int>> drawnSo{{kClose, kMax}, {kBanner, MainLayout::kCustomPanel}};
    const QList<int> ids = l.rects.keys();
    for (int a : ids) {
        const QRect r = l.Rect(a);
        QVERIFY2(QRect(QPoint(0, 0), window).contains(r), qPrintable(QString::number(a)));
        if (sizes.contains(a) && a != kProvince)
            QVERIFY2(r.width() >= sizes[a].width(), qPrintable(QString::number(a)));
        if (InMiddleColumn(a))
            QVERIFY2(r.left() > l.x1 && r.right() < l.x2, qPrintable(QString::number(a)));
        for (int b : ids) {
            if (a >= b || drawnSo.contains({a, b}) || drawnSo.contains({b, a}))
                continue;
            QVERIFY2(!r.intersects(l.Rect(b)), qPrintable(u"%1 and %2"_qs.arg(a).arg(b)));
        }
    }
    QVERIFY(l.Rect(kProvince).width() >= sizes[kProvince].width());
    // Where there is room, the counter keeps its described place, and so do the buttons while
    // the counter is short.
    if (window.width() >= 1366 && counterWidth <= 115)
        QCOMPARE(l.Rect(MainLayout::kTickCounter).right(), window.width() - 31);
    if (window.width() >= 1366 && counterWidth <= 25) {
        QCOMPARE(l.Rect(kClearAll).x(), window.width() - 380);
        QCOMPARE(l.Rect(kClearTicked).x(), window.width() - 230);
    }
}

void TestMainLayout::scaleTruncates()
{
    QCOMPARE(MainLayout::Scale(1366, 360), 360);
    QCOMPARE(MainLayout::Scale(1365, 360), 359); // 359.74 truncated, not rounded
    QCOMPARE(MainLayout::ResultColumnWidth(1366), 362);
}

QTEST_APPLESS_MAIN(TestMainLayout)
#include "tst_mainlayout.moc"
