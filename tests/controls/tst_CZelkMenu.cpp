#include "CCommandEvent.h"
#include "CZelkMenu.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Owner window that records the commands it receives.
class Owner : public QWidget {
public:
    QList<int> commands;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == CCommandEvent::kType) {
            commands << static_cast<CCommandEvent*>(e)->CommandId();
            return true;
        }
        return QWidget::event(e);
    }
};

// Runs the action while the menu is open, then closes it if the action left it open.
int TrackWith(CZelkMenu& menu, Owner& owner, const QPoint& at,
              const std::function<void(QWidget* popup)>& action)
{
    QTimer::singleShot(0, [&] {
        QWidget* popup = menu.PopupWindow();
        if (!popup)
            return;
        action(popup);
        if (menu.PopupWindow())
            QTest::keyClick(menu.PopupWindow(), Qt::Key_Escape);
    });
    return menu.TrackPopup(at, &owner);
}

void BuildFour(CZelkMenu& menu)
{
    menu.Reset();
    menu.AppendItem(QStringLiteral("复制"), 101);
    menu.AppendItem(QString(), 0, 0, CZelkMenu::Separator);
    menu.AppendItem(QStringLiteral("粘贴"), 102, 0, CZelkMenu::Grayed);
    menu.AppendItem(QStringLiteral("删除"), 103);
}

QPoint ItemCentre(const CZelkMenu& menu, int index)
{
    const CZelkMenu::Item& it = menu.Items()[index];
    return {menu.Width() / 2, it.top + it.height / 2};
}

} // namespace

class TestCZelkMenu : public QObject {
    Q_OBJECT
private slots:
    void oneItemSize();
    void itemHeight_data();
    void itemHeight();
    void keys_data();
    void keys();
    void mouse_data();
    void mouse();
    void fitting_data();
    void fitting();
    void opensAtFittedPlace();
};

void TestCZelkMenu::oneItemSize()
{
    CZelkMenu menu;
    menu.AppendItem(QStringLiteral("选中删除"), 1);
    menu.Layout();
    const int tw = QFontMetrics(CZelkMenu::MenuFont()).horizontalAdvance("选中删除");
    QVERIFY(tw <= 60);
    QCOMPARE(menu.Width(), tw + 35);
    QCOMPARE(menu.Height(), 6 + 22);
    QCOMPARE(menu.Items()[0].top, 3);

    menu.AppendItem(QString(), 2);
    QCOMPARE(menu.Items()[1].text, QByteArray("( Empty )"));
    // Wider texts get their own room after the indent.
    CZelkMenu wide;
    const QString longText = QStringLiteral("全部复制到剪贴板并导出为文本文件");
    wide.AppendItem(longText, 1);
    wide.AppendItem(QStringLiteral("短"), 2);
    wide.Layout();
    const int longWidth = QFontMetrics(CZelkMenu::MenuFont()).horizontalAdvance(longText);
    QVERIFY(wide.Width() >= longWidth + 20);
}

void TestCZelkMenu::itemHeight_data()
{
    // n relative to the measured text height th; expected likewise.
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("expected");
    QTest::newRow("much smaller") << -10 << 4;
    QTest::newRow("negative") << -1000 << 4;
    QTest::newRow("exactly th + 4") << 4 << 4;
    QTest::newRow("th + 5") << 5 << 5;
    QTest::newRow("th + 12") << 12 << 12;
}

void TestCZelkMenu::itemHeight()
{
    QFETCH(int, n);
    QFETCH(int, expected);
    CZelkMenu menu;
    const int th = CZelkMenu::TextHeight();
    menu.SetItemHeight(th + n);
    QCOMPARE(menu.ItemHeight(), th + expected);
}

void TestCZelkMenu::keys_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("hovered");
    QTest::addColumn<int>("command");

    const int up = Qt::Key_Up, down = Qt::Key_Down;
    QTest::newRow("down starts at first") << QList<int>{down} << 0 << 0;
    QTest::newRow("down skips separator") << QList<int>{down, down} << 2 << 0;
    QTest::newRow("down wraps") << QList<int>{down, down, down, down} << 0 << 0;
    QTest::newRow("up starts at last") << QList<int>{up} << 3 << 0;
    QTest::newRow("up skips separator") << QList<int>{up, up, up} << 0 << 0;
    QTest::newRow("enter chooses") << QList<int>{down, int(Qt::Key_Return)} << 0 << 101;
    QTest::newRow("space chooses") << QList<int>{up, int(Qt::Key_Space)} << 3 << 103;
    QTest::newRow("enter on grayed does nothing")
        << QList<int>{down, down, int(Qt::Key_Return)} << 2 << 0;
    QTest::newRow("enter without hover does nothing") << QList<int>{int(Qt::Key_Return)} << -1 << 0;
    QTest::newRow("escape closes") << QList<int>{down, int(Qt::Key_Escape)} << 0 << 0;
    QTest::newRow("other keys ignored") << QList<int>{down, int(Qt::Key_X)} << 0 << 0;
}

void TestCZelkMenu::keys()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, hovered);
    QFETCH(int, command);

    Owner owner;
    owner.show();
    CZelkMenu menu;
    BuildFour(menu);
    int hoverSeen = -2;
    const int result = TrackWith(menu, owner, QPoint(100, 100), [&](QWidget* popup) {
        for (int k : keys) {
            QTest::keyClick(popup, Qt::Key(k));
            if (!menu.PopupWindow())
                break;
            hoverSeen = menu.HoveredIndex();
        }
    });
    QCOMPARE(hoverSeen == -2 ? menu.HoveredIndex() : hoverSeen, hovered);
    QCOMPARE(result, command);
    QCOMPARE(owner.commands, command ? QList<int>{command} : QList<int>{});
    QVERIFY(!menu.IsOpen());
}

void TestCZelkMenu::mouse_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("outside");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("staysOpen");

    QTest::newRow("click on item") << 3 << false << 103 << false;
    QTest::newRow("click on grayed item") << 2 << false << 0 << true;
    QTest::newRow("click on separator") << 1 << false << 0 << true;
    QTest::newRow("click outside") << -1 << true << 0 << false;
}

void TestCZelkMenu::mouse()
{
    QFETCH(int, item);
    QFETCH(bool, outside);
    QFETCH(int, command);
    QFETCH(bool, staysOpen);

    Owner owner;
    owner.show();
    CZelkMenu menu;
    BuildFour(menu);
    bool openAfterClick = false;
    const int result = TrackWith(menu, owner, QPoint(200, 200), [&](QWidget* popup) {
        if (outside) {
            QTest::mousePress(popup, Qt::LeftButton, {}, QPoint(-40, -40));
        } else {
            const QPoint p = ItemCentre(menu, item);
            QTest::mouseMove(popup, p);
            QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(popup->mapToGlobal(p)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(popup, &move);
            QTest::mouseRelease(popup, Qt::LeftButton, {}, p);
        }
        openAfterClick = menu.PopupWindow() != nullptr;
    });
    QCOMPARE(openAfterClick, staysOpen);
    QCOMPARE(result, command);
    QCOMPARE(owner.commands, command ? QList<int>{command} : QList<int>{});
}

void TestCZelkMenu::fitting_data()
{
    // The popup is 50 high and W wide (its measured text width + 35, below 100): the expected x
    // is the point's, the point's - W (flipped), the area's right edge - W (shifted) or the
    // area's left edge.
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("overflow");
    QTest::addColumn<QString>("x"); // "at", "flipped", "shifted" or "left"
    QTest::addColumn<int>("y");

    const QRect screen(0, 0, 1000, 800);
    const QRect second(1000, 0, 1000, 800); // a second screen to the right of the first
    const int flip = int(CZelkMenu::Overflow::Flip);
    const int shift = int(CZelkMenu::Overflow::Shift);
    QTest::newRow("room everywhere") << screen << QPoint(100, 100) << flip << "at" << 100;
    QTest::newRow("bottom-right corner opens up and left")
        << screen << QPoint(990, 790) << flip << "flipped" << 740;
    QTest::newRow("right edge only") << screen << QPoint(990, 100) << flip << "flipped" << 100;
    QTest::newRow("just fits at the bottom") << screen << QPoint(900, 750) << flip << "at" << 750;
    QTest::newRow("negative becomes zero") << screen << QPoint(-20, -5) << flip << "left" << 0;
    QTest::newRow("second screen: never onto the first")
        << second << QPoint(980, -5) << flip << "left" << 0;
    QTest::newRow("second screen: right edge")
        << second << QPoint(1990, 100) << flip << "flipped" << 100;
    QTest::newRow("shifted: room everywhere") << screen << QPoint(100, 100) << shift << "at" << 100;
    QTest::newRow("shifted: right edge, still down and to the right")
        << screen << QPoint(990, 100) << shift << "shifted" << 100;
    QTest::newRow("shifted: bottom-right corner")
        << screen << QPoint(990, 790) << shift << "shifted" << 750;
    QTest::newRow("shifted: second screen")
        << second << QPoint(1990, 20) << shift << "shifted" << 20;
}

void TestCZelkMenu::fitting()
{
    QFETCH(QRect, area);
    QFETCH(QPoint, at);
    QFETCH(int, overflow);
    QFETCH(QString, x);
    QFETCH(int, y);
    CZelkMenu menu;
    menu.SetItemHeight(44); // one item of 44 + 6 = 50 high
    menu.AppendItem(QStringLiteral("选中删除"), 1);
    menu.Layout();
    QCOMPARE(menu.Height(), 50);
    const int w = menu.Width();
    const int wantX = x == u"at"        ? at.x()
                      : x == u"flipped" ? at.x() - w
                      : x == u"shifted" ? area.x() + area.width() - w
                                        : area.x();
    QCOMPARE(menu.FitIntoWorkArea(at, area, CZelkMenu::Overflow(overflow)), QPoint(wantX, y));
}

void TestCZelkMenu::opensAtFittedPlace()
{
    Owner owner;
    owner.show();
    CZelkMenu menu;
    BuildFour(menu);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint corner = area.bottomRight() - QPoint(2, 2);
    QRect seen;
    TrackWith(menu, owner, corner, [&](QWidget* popup) { seen = popup->geometry(); });
    QCOMPARE(seen.size(), QSize(menu.Width(), menu.Height()));
    QCOMPARE(seen.topLeft(), corner - QPoint(menu.Width(), menu.Height()));
}

QTEST_MAIN(TestCZelkMenu)
#include "tst_CZelkMenu.moc"
