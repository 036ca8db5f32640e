#include "CYCheckBox.h"
#include "CYHeaderCtrl.h"
#include "CYListCtrl.h"
#include "ListFixture.h"

#include <QContextMenuEvent>
#include <QScrollBar>
#include <QTest>
#include <thread>

class TestCYListCtrl : public QObject {
    Q_OBJECT
private slots:
    void clickRules_data();
    void clickRules();
    void everyChangedRowIsRepainted_data();
    void everyChangedRowIsRepainted();
    void dragSelectsRangeFromAnchor();
    void hoverFollowsPointer();
    void headerBoxTicksAndUnticksAll();
    void setRowCountClearsTicksKeepsAnchor();
    void setRowCountFromWorkerThread();
    void nothingBeforeFirstRowCount();
    void paintAsksOnlyVisibleRows();
    void doubleClickAndContextMenuReachOwner();
    void lastColumnFillsTheList();
};

// Steps: "bN" tick-box click on row N, "pN" plain click, "sN" Shift click, "cN" Ctrl click,
// "T" TickAll, "U" UntickAll, "rN" SetRowCount(N).
static void RunSteps(ListFixture& f, const QString& steps)
{
    for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
        const QChar kind = step.at(0);
        const int n = step.mid(1).toInt();
        if (kind == 'b')
            f.Click(n, true);
        else if (kind == 'p')
            f.Click(n, false);
        else if (kind == 's')
            f.Click(n, false, Qt::ShiftModifier);
        else if (kind == 'c')
            f.Click(n, false, Qt::ControlModifier);
        else if (kind == 'T')
            f.list->TickAll();
        else if (kind == 'U')
            f.list->UntickAll();
        else if (kind == 'r')
            f.list->SetRowCount(n);
    }
}

static QList<int> Rows(const CYListCtrl& list, bool (CYListCtrl::*pred)(int) const)
{
    QList<int> out;
    for (int i = 0; i < list.RowCount(); ++i)
        if ((list.*pred)(i))
            out << i;
    return out;
}

void TestCYListCtrl::clickRules_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("header");
    QTest::addColumn<int>("anchor");

    QTest::newRow("box click ticks and selects")
        << 10 << "b4" << QList<int>{4} << QList<int>{4} << false << 4;
    QTest::newRow("second box click unticks")
        << 10 << "b4 b4" << QList<int>{} << QList<int>{} << false << 4;
    QTest::newRow("box then shift range")
        << 10 << "b2 s5" << QList<int>{2, 3, 4, 5} << QList<int>{2, 3, 4, 5} << false << 2;
    QTest::newRow("shift range upwards")
        << 10 << "p6 s3" << QList<int>{3, 4, 5, 6} << QList<int>{3, 4, 5, 6} << false << 6;
    QTest::newRow("shift without anchor starts at 0")
        << 10 << "s3" << QList<int>{0, 1, 2, 3} << QList<int>{0, 1, 2, 3} << false << -1;
    QTest::newRow("plain click keeps only that row")
        << 10 << "b1 b2 p7" << QList<int>{7} << QList<int>{7} << false << 7;
    QTest::newRow("plain click after tick-all")
        << 10 << "T p3" << QList<int>{3} << QList<int>{3} << false << 3;
    QTest::newRow("plain click on anchor after tick-all")
        << 10 << "p3 T p3" << QList<int>{3} << QList<int>{3} << false << 3;
    QTest::newRow("ctrl adds a row")
        << 10 << "p1 c4" << QList<int>{1, 4} << QList<int>{1, 4} << false << 4;
    QTest::newRow("ctrl on ticked row unticks only it")
        << 10 << "p1 c4 c6 c4" << QList<int>{1, 6} << QList<int>{1, 6} << false << 4;
    QTest::newRow("ctrl on a row ticked by tick-all unticks only it")
        << 6 << "T c4" << QList<int>{0, 1, 2, 3, 5} << QList<int>{} << false << 4;
    QTest::newRow("ctrl leaves an unselected anchor ticked by tick-all")
        << 6 << "b1 b1 T c4" << QList<int>{0, 1, 2, 3, 5} << QList<int>{} << false << 4;
    QTest::newRow("box click on a row ticked by tick-all")
        << 4 << "T b2" << QList<int>{0, 1, 3} << QList<int>{} << false << 2;
    QTest::newRow("every row ticked ticks header")
        << 3 << "b0 b1 b2" << QList<int>{0, 1, 2} << QList<int>{0, 1, 2} << true << 2;
    QTest::newRow("unticking one clears header")
        << 3 << "b0 b1 b2 b1" << QList<int>{0, 2} << QList<int>{0, 2} << false << 1;
    QTest::newRow("tick-all does not highlight")
        << 5 << "T" << QList<int>{0, 1, 2, 3, 4} << QList<int>{} << true << -1;
    QTest::newRow("untick-all clears ticks and highlights")
        << 10 << "b1 b2 U" << QList<int>{} << QList<int>{} << false << -1;
    QTest::newRow("click below last row does nothing")
        << 3 << "b1 p6" << QList<int>{1} << QList<int>{1} << false << 1;
    QTest::newRow("shift after the rows shrank stays inside")
        << 10 << "p8 r5 s2" << QList<int>{2, 3, 4} << QList<int>{2, 3, 4} << false << 8;
    QTest::newRow("ctrl after the rows shrank")
        << 10 << "p8 r5 c2" << QList<int>{2} << QList<int>{2} << false << 2;
}

void TestCYListCtrl::clickRules()
{
    QFETCH(int, rows);
    QFETCH(QString, steps);
    QFETCH(QList<int>, ticked);
    QFETCH(QList<int>, selected);
    QFETCH(bool, header);
    QFETCH(int, anchor);

    ListFixture f(rows);
    RunSteps(f, steps);
    QCOMPARE(Rows(*f.list, &CYListCtrl::IsRowTicked), ticked);
    QCOMPARE(Rows(*f.list, &CYListCtrl::IsRowSelected), selected);
    QCOMPARE(f.list->TickedCount(), ticked.size());
    const std::vector<int> snapshot = f.list->TickedRows();
    QCOMPARE(QList<int>(snapshot.begin(), snapshot.end()), ticked);
    QCOMPARE(f.list->IsHeaderChecked(), header);
    QCOMPARE(f.list->AnchorRow(), anchor);
    if (steps.contains('p'))
        QVERIFY(!f.list->IsAllTicked());
}

// Collects the viewport's painted area, so a test sees what reached the screen.
class PaintRecorder : public QObject {
public:
    QRegion painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return QObject::eventFilter(watched, event);
    }
};

void TestCYListCtrl::everyChangedRowIsRepainted_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("step");

    QTest::newRow("plain click after tick-all") << "T"
                                                << "p6";
    QTest::newRow("shift click after tick-all") << "T p6"
                                                << "s9";
    QTest::newRow("shift range shrinks") << "p2 s9"
                                         << "s4";
    QTest::newRow("plain click moves the selection") << "p2 s5"
                                                     << "p8";
    QTest::newRow("ctrl click after tick-all") << "T"
                                               << "c3";
    QTest::newRow("box click after tick-all") << "T"
                                              << "b3";
}

// A row whose tick or highlight changed but that is not repainted keeps showing its old state
// until the pointer passes over it, and copy or export then act on rows that look different.
void TestCYListCtrl::everyChangedRowIsRepainted()
{
    QFETCH(QString, before);
    QFETCH(QString, step);

    ListFixture f(12, 12);
    RunSteps(f, before);
    QApplication::processEvents();
    QVector<std::pair<bool, bool>> states;
    for (int i = 0; i < f.list->RowCount(); ++i)
        states.append({f.list->IsRowTicked(i), f.list->IsRowSelected(i)});

    PaintRecorder recorder;
    f.list->viewport()->installEventFilter(&recorder);
    RunSteps(f, step);
    QApplication::processEvents();
    for (int i = 0; i < f.list->RowCount(); ++i) {
        if (states[i] == std::pair{f.list->IsRowTicked(i), f.list->IsRowSelected(i)})
            continue;
        const QRect row = f.list->RowRect(i).intersected(f.list->viewport()->rect());
        QVERIFY2((QRegion(row) - recorder.painted).isEmpty(),
                 qPrintable(QStringLiteral("row %1").arg(i)));
    }
}

void TestCYListCtrl::dragSelectsRangeFromAnchor()
{
    ListFixture f(10);
    const QPoint start = f.RowPoint(1, false);
    f.Send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    const int afterPress = f.Messages();
    f.Send(QEvent::MouseMove, f.RowPoint(4, false), Qt::NoButton, Qt::LeftButton);
    f.Send(QEvent::MouseMove, f.RowPoint(4, false) + QPoint(0, 3), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(Rows(*f.list, &CYListCtrl::IsRowTicked), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(f.Messages(), afterPress + 1); // a move inside the same row changes nothing
    f.Send(QEvent::MouseMove, f.RowPoint(2, false), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(Rows(*f.list, &CYListCtrl::IsRowSelected), (QList<int>{1, 2}));
    f.Send(QEvent::MouseButtonRelease, f.RowPoint(2, false), Qt::LeftButton, Qt::NoButton);
    // Without the button a move only hovers.
    f.Send(QEvent::MouseMove, f.RowPoint(6, false), Qt::NoButton, Qt::NoButton);
    QCOMPARE(Rows(*f.list, &CYListCtrl::IsRowSelected), (QList<int>{1, 2}));
    QCOMPARE(f.list->TickedCount(), 2);
}

void TestCYListCtrl::hoverFollowsPointer()
{
    ListFixture f(10);
    f.Send(QEvent::MouseMove, f.RowPoint(3, false), Qt::NoButton, Qt::NoButton);
    QVERIFY(f.list->IsRowHovered(3));
    f.Send(QEvent::MouseMove, f.RowPoint(5, false), Qt::NoButton, Qt::NoButton);
    QVERIFY(!f.list->IsRowHovered(3));
    QVERIFY(f.list->IsRowHovered(5));
    QCOMPARE(f.list->HoverRow(), 5);
    QCOMPARE(f.Messages(), 0);
}

void TestCYListCtrl::headerBoxTicksAndUnticksAll()
{
    ListFixture f(6);
    f.Click(2, false);
    CYCheckBox* box = f.list->Header()->TickBox();
    QVERIFY(box->isVisible());
    QCOMPARE(box->geometry(), QRect(5, 5, 13, 13));
    const int before = f.Messages();
    QTest::mouseClick(box, Qt::LeftButton);
    QApplication::processEvents();
    QCOMPARE(f.list->TickedCount(), 6);
    QCOMPARE(Rows(*f.list, &CYListCtrl::IsRowSelected), (QList<int>{2}));
    QVERIFY(f.list->IsAllTicked());
    QCOMPARE(f.Messages(), before + 1);
    QTest::mouseClick(box, Qt::LeftButton);
    QApplication::processEvents();
    QCOMPARE(f.list->TickedCount(), 0);
    QCOMPARE(Rows(*f.list, &CYListCtrl::IsRowSelected), QList<int>{});
    QCOMPARE(f.list->AnchorRow(), -1);
    QCOMPARE(f.Messages(), before + 2);
}

void TestCYListCtrl::setRowCountClearsTicksKeepsAnchor()
{
    ListFixture f(10);
    f.Click(4, false);
    f.list->TickAll();
    QVERIFY(f.list->IsHeaderChecked());
    f.list->SetRowCount(7);
    QCOMPARE(f.list->RowCount(), 7);
    QCOMPARE(f.list->Capacity(), 10);
    QCOMPARE(f.list->TickedCount(), 0);
    QCOMPARE(Rows(*f.list, &CYListCtrl::IsRowTicked), QList<int>{});
    QCOMPARE(Rows(*f.list, &CYListCtrl::IsRowSelected), QList<int>{});
    QVERIFY(!f.list->IsHeaderChecked());
    QCOMPARE(f.list->AnchorRow(), 4);

    f.list->SetRowCount(-3); // ignored
    QCOMPARE(f.list->RowCount(), 7);
    f.list->SetRowCount(0);
    QCOMPARE(f.list->RowCount(), 0);
    QVERIFY(!f.list->IsHeaderChecked());
    f.list->SetRowCount(20); // grows: a fresh zero-filled array
    QCOMPARE(f.list->Capacity(), 20);
    QCOMPARE(Rows(*f.list, &CYListCtrl::IsRowTicked), QList<int>{});
}

void TestCYListCtrl::setRowCountFromWorkerThread()
{
    ListFixture f(0);
    std::thread worker([&] {
        f.list->SetRowCount(500);
        f.list->RedrawAll();
    });
    worker.join();
    QTRY_COMPARE(f.list->RowCount(), 500);
    f.list->TickAll();
    QCOMPARE(f.list->TickedCount(), 500);
}

void TestCYListCtrl::nothingBeforeFirstRowCount()
{
    ListFixture f(-1);
    f.list->TickAll();
    f.Click(0, true);
    f.Click(1, false);
    QCOMPARE(f.list->TickedCount(), 0);
    QVERIFY(!f.list->IsAllTicked());
    QCOMPARE(f.Messages(), 0);
}

void TestCYListCtrl::paintAsksOnlyVisibleRows()
{
    ListFixture f(350500, 12);
    f.list->TickAll();
    f.list->verticalScrollBar()->setValue(f.list->verticalScrollBar()->maximum());
    QCOMPARE(f.list->TopIndex(), 350500 - f.list->RowsPerPage());
    f.providerCalls = 0;
    f.list->viewport()->grab();
    QVERIFY(f.providerCalls > 0);
    QVERIFY(f.providerCalls <= (f.list->RowsPerPage() + 1) * f.list->ColumnCount());
    // The last row is reachable and behaves like any other.
    f.Click(350499, false);
    QCOMPARE(f.list->TickedCount(), 1);
    QVERIFY(f.list->IsRowTicked(350499));
}

void TestCYListCtrl::doubleClickAndContextMenuReachOwner()
{
    ListFixture f(10);
    QList<int> doubled, menus;
    connect(f.list, &CYListCtrl::rowDoubleClicked, [&](int row) { doubled << row; });
    connect(f.list, &CYListCtrl::contextMenuRequested,
            [&](const QPoint&, int row) { menus << row; });
    f.Click(3, false);
    f.Send(QEvent::MouseButtonDblClick, f.RowPoint(3, false), Qt::LeftButton, Qt::LeftButton);
    f.Send(QEvent::MouseButtonRelease, f.RowPoint(3, false), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(doubled, QList<int>{3});
    QCOMPARE(Rows(*f.list, &CYListCtrl::IsRowTicked), QList<int>{3}); // no second toggle

    const QPoint at = f.RowPoint(6, false);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, f.list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(f.list->viewport(), &menu);
    QCOMPARE(menus, QList<int>{6});
}

// A wide window leaves no empty strip beside the phrases, and a scroll bar that comes with many
// rows brings no horizontal one.
void TestCYListCtrl::lastColumnFillsTheList()
{
    ListFixture f(3, 12);
    f.list->SetLastColumnFills(true);
    QApplication::processEvents();
    const auto fills = [&] {
        return f.list->ColumnWidth(0) + f.list->ColumnWidth(1) == f.list->viewport()->width();
    };
    QVERIFY(fills());
    f.list->resize(900, f.list->height());
    QApplication::processEvents();
    QVERIFY(fills());
    QCOMPARE(f.list->ColumnWidth(0), 80);
    f.list->SetRowCount(500);
    QApplication::processEvents();
    QVERIFY(f.list->verticalScrollBar()->isVisible());
    QVERIFY(fills());
    QVERIFY(!f.list->horizontalScrollBar()->isVisible());
}

QTEST_MAIN(TestCYListCtrl)
#include "tst_CYListCtrl.moc"
