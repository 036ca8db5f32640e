#include "CHyperLink.h"
#include "CScrollLink.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace {

void MoveTo(QWidget* w, const QPoint& p)
{
    QMouseEvent ev(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}

// A marquee 400 pixels wide holding the given texts, started and not yet stepped.
struct MarqueeFixture {
    CScrollLink link;
    QStringList opened;

    explicit MarqueeFixture(const QStringList& texts)
    {
        link.resize(400, 30);
        for (const QString& t : texts)
            link.AddEntry(t, t.isEmpty() ? QString() : QStringLiteral("example.org"));
        link.SetOpener([this](const QString& a) { opened << a; });
        link.show();
        link.Start(1);
    }

    void Step(int n)
    {
        for (int i = 0; i < n; ++i)
            link.Tick();
    }

    QPoint OnCopy(int copy) const
    {
        const auto& c = link.Copies()[copy];
        return {std::max(0, c.x) + 5, 15};
    }
};

} // namespace

class TestLinks : public QObject {
    Q_OBJECT
private slots:
    void marqueeCycles_data();
    void marqueeCycles();
    void hoverPausesAndResumes();
    void clickOpensOnlyOnText();
    void hyperlinkShowsAddress();
    void hyperlinkFits_data();
    void hyperlinkFits();
    void hyperlinkKeepsUnderlineOfChineseText();
};

void TestLinks::marqueeCycles_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("entryOrder");

    QTest::newRow("one entry comes again") << QStringList{"火热促销中！"} << QList<int>{0, 0, 0};
    QTest::newRow("two entries alternate") << QStringList{"Morvik智能竞价软件-360版 火热促销中！",
                                                          "Morvik智能竞价软件-百度版 火热促销中！"}
                                           << QList<int>{0, 1, 0};
}

void TestLinks::marqueeCycles()
{
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, entryOrder);

    MarqueeFixture f(texts);
    QCOMPARE(f.link.Copies().size(), 1);
    QCOMPARE(f.link.Copies()[0].x, 400);
    QList<int> entered{f.link.Copies()[0].entry};
    int maxCopies = 1;
    for (int step = 0; step < 3000 && entered.size() < entryOrder.size(); ++step) {
        bool oneAtLeftEdge = false;
        for (const auto& c : f.link.Copies())
            oneAtLeftEdge = oneAtLeftEdge || c.x == 0;
        const auto before = f.link.Copies().size();
        f.link.Tick();
        maxCopies = std::max(maxCopies, int(f.link.Copies().size()));
        if (oneAtLeftEdge) {
            // The next text enters at the right edge exactly when one reaches the left edge.
            QCOMPARE(f.link.Copies().last().x, 400);
            entered << f.link.Copies().last().entry;
        } else {
            QVERIFY(f.link.Copies().size() <= before);
        }
    }
    QCOMPARE(entered, entryOrder);
    if (texts.size() == 1)
        QVERIFY(f.link.EntryWidth(0) < 400 && maxCopies <= 2);
}

void TestLinks::hoverPausesAndResumes()
{
    MarqueeFixture f({"火热促销中！"});
    f.Step(300); // the text is now well inside
    QVERIFY(f.link.IsScrolling());
    const int x = f.link.Copies()[0].x;
    MoveTo(&f.link, f.OnCopy(0));
    QVERIFY(f.link.IsHovering());
    QVERIFY(!f.link.IsScrolling());
    QCOMPARE(f.link.HoveredEntry(), 0);
    QCOMPARE(f.link.Copies()[0].x, x);
    // Off the text but still inside the control.
    MoveTo(&f.link, QPoint(f.link.Copies()[0].x + f.link.EntryWidth(0) + 20, 15));
    QVERIFY(!f.link.IsHovering());
    QVERIFY(f.link.IsScrolling());
    // Leaving the control also resumes.
    MoveTo(&f.link, f.OnCopy(0));
    QVERIFY(!f.link.IsScrolling());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&f.link, &leave);
    QVERIFY(f.link.IsScrolling());
    QTRY_VERIFY(f.link.Copies()[0].x < x);
}

void TestLinks::clickOpensOnlyOnText()
{
    MarqueeFixture f({"火热促销中！"});
    f.Step(300);
    const QPoint gap(f.link.Copies()[0].x + f.link.EntryWidth(0) + 20, 15);
    MoveTo(&f.link, gap);
    QTest::mouseClick(&f.link, Qt::LeftButton, {}, gap);
    QVERIFY(f.opened.isEmpty());
    MoveTo(&f.link, f.OnCopy(0));
    QTest::mouseClick(&f.link, Qt::LeftButton, {}, f.OnCopy(0));
    QCOMPARE(f.opened, QStringList{"example.org"});
}

void TestLinks::hyperlinkShowsAddress()
{
    CHyperLink link;
    QStringList opened;
    link.SetOpener([&](const QString& a) { opened << a; });
    link.SetAddress(QStringLiteral("http://127.0.0.1/index.php?act=register&fromid="));
    QCOMPARE(link.text(), QStringLiteral("http://127.0.0.1/index.php?act=register&fromid="));
    QCOMPARE(link.toolTip(), link.Address());
    QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(link.font().underline());
    QCOMPARE(link.palette().color(QPalette::WindowText), CHyperLink::kLinkColour);
    link.show();
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(opened, QStringList{link.Address()});

    CHyperLink named(QStringLiteral("忘记密码"));
    named.SetAddress(QStringLiteral("http://127.0.0.1/index.php?act=lostpassword"));
    QCOMPARE(named.text(), QStringLiteral("忘记密码"));
}

void TestLinks::hyperlinkFits_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("keeps");
    QTest::newRow("left") << int(Qt::AlignLeft | Qt::AlignTop) << "left";
    QTest::newRow("right") << int(Qt::AlignRight | Qt::AlignTop) << "right";
    QTest::newRow("centre") << int(Qt::AlignHCenter | Qt::AlignVCenter) << "centre";
}

void TestLinks::hyperlinkFits()
{
    QFETCH(int, alignment);
    QFETCH(QString, keeps);
    QWidget parent;
    CHyperLink link(QStringLiteral("注册"), &parent);
    link.setAlignment(Qt::Alignment(alignment));
    const QRect before(100, 50, 200, 40);
    link.setGeometry(before);
    link.ResizeToFit();
    const QRect after = link.geometry();
    QCOMPARE(after.size(), link.TextSize());
    if (keeps == "left")
        QCOMPARE(after.topLeft(), before.topLeft());
    else if (keeps == "right")
        QCOMPARE(after.right(), before.right());
    else
        QVERIFY(qAbs(after.center().x() - before.center().x()) <= 1 &&
                qAbs(after.center().y() - before.center().y()) <= 1);
}

// Chinese text comes from a fallback face taller than the primary font: the fitted link must
// still show its underline, and a link fitted with the default alignment keeps its top.
void TestLinks::hyperlinkKeepsUnderlineOfChineseText()
{
    QWidget parent;
    parent.resize(400, 200);
    CHyperLink link(QStringLiteral("忘记密码？"), &parent);
    link.setGeometry(20, 30, 300, 40);
    link.ResizeToFit();
    QCOMPARE(link.geometry().topLeft(), QPoint(20, 30));

    const QImage image = link.grab().toImage();
    int longestRun = 0;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = image.pixelColor(x, y) == CHyperLink::kLinkColour ? run + 1 : 0;
            longestRun = std::max(longestRun, run);
        }
    }
    QVERIFY2(longestRun >= image.width() * 8 / 10, qPrintable(QString::number(longestRun)));
}

QTEST_MAIN(TestLinks)
#include "tst_Links.moc"
