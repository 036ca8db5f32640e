// Figures for the tick-box list at the size of a large expansion run: setting the row count,
// ticking every row, repainting a visible page and the mouse actions that touch every row.
#include "CYListCtrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRows = 350500;

double MedianMicros(int runs, const std::function<void()>& fn)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        times.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Report(const char* what, double micros)
{
    std::printf("%-48s %12.1f us\n", what, micros);
}

void Click(CYListCtrl& list, int row, Qt::KeyboardModifiers mods)
{
    QWidget* vp = list.viewport();
    const QPoint p(150, (row - list.TopIndex()) * CYListCtrl::kRowHeight + 10);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(vp->mapToGlobal(p)),
                      Qt::LeftButton, Qt::LeftButton, mods);
    QApplication::sendEvent(vp, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(vp->mapToGlobal(p)),
                        Qt::LeftButton, Qt::NoButton, mods);
    QApplication::sendEvent(vp, &release);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QWidget window;
    auto* list = new CYListCtrl(&window);
    list->AddColumn(QStringLiteral("序号"), 80);
    list->AddColumn(QStringLiteral("拓词列表"), 600);
    list->Initialise();
    // Texts as the owner answers them: built on demand, one row at a time.
    list->SetTextProvider([](int row, int column) {
        return column == 0 ? QString::number(row + 1)
                           : QStringLiteral("江苏省南京市装修公司哪家强 %1").arg(row);
    });
    list->setGeometry(0, 0, 700, 25 + 26 * CYListCtrl::kRowHeight + 4);
    window.resize(720, list->height());
    window.show();
    QApplication::processEvents();

    std::printf("rows: %d, visible rows: %d\n", kRows, list->RowsPerPage());
    Report("SetRowCount(350500), first (allocates)",
           MedianMicros(1, [&] { list->SetRowCount(kRows); }));
    Report("SetRowCount(350500), again", MedianMicros(21, [&] { list->SetRowCount(kRows); }));
    Report("SetRowCount(0)", MedianMicros(21, [&] { list->SetRowCount(0); }));
    list->SetRowCount(kRows);
    Report("TickAll()", MedianMicros(21, [&] { list->TickAll(); }));
    Report("UntickAll()", MedianMicros(21, [&] { list->UntickAll(); }));

    QImage page(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    list->TickAll();
    Report("repaint of the visible page (top)",
           MedianMicros(51, [&] { list->viewport()->render(&page); }));
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    Report("repaint of the visible page (bottom)",
           MedianMicros(51, [&] { list->viewport()->render(&page); }));
    Report("scroll one page and repaint", MedianMicros(51, [&] {
               QScrollBar* sb = list->verticalScrollBar();
               sb->setValue(sb->value() > sb->pageStep() ? sb->value() - sb->pageStep()
                                                         : sb->maximum());
               list->viewport()->render(&page);
           }));
    list->verticalScrollBar()->setValue(0);
    Report("plain click after TickAll (clears every row)", MedianMicros(21, [&] {
               list->TickAll();
               Click(*list, 3, Qt::NoModifier);
           }));
    Report("Shift click over the page (range rule)", MedianMicros(21, [&] {
               Click(*list, 1, Qt::NoModifier);
               Click(*list, 20, Qt::ShiftModifier);
           }));
    return 0;
}
