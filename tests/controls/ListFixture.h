#pragma once

#include "CYListCtrl.h"
#include "ControlMessages.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <memory>

// Counts the tick-change messages a list posts to the window that holds it.
class MessageCounter : public QObject {
public:
    int checkChanged = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == ControlMessages::TypeOf(ControlMessages::WM_LIST_CHECK_CHANGED))
            ++checkChanged;
        return QObject::eventFilter(watched, event);
    }
};

// A shown window holding a two-column list whose rows answer "row N".
struct ListFixture {
    QWidget window;
    CYListCtrl* list;
    MessageCounter counter;
    int providerCalls = 0;

    explicit ListFixture(int rows, int visibleRows = 12)
        : list(new CYListCtrl(&window))
    {
        list->AddColumn(QStringLiteral("序号"), 80);
        list->AddColumn(QStringLiteral("拓词列表"), 300);
        list->Initialise();
        list->SetTextProvider([this](int row, int column) {
            ++providerCalls;
            return column == 0 ? QString::number(row + 1) : QStringLiteral("row %1").arg(row);
        });
        list->setGeometry(0, 0, 420, 25 + visibleRows * CYListCtrl::kRowHeight + 4);
        window.resize(440, list->height() + 10);
        window.installEventFilter(&counter);
        window.show();
        if (rows >= 0)
            list->SetRowCount(rows);
        QApplication::processEvents();
    }

    QPoint RowPoint(int row, bool tickBox) const
    {
        const int y = (row - list->TopIndex()) * CYListCtrl::kRowHeight + 10;
        return {tickBox ? 10 : 150, y};
    }

    void Send(QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
              Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* vp = list->viewport();
        QMouseEvent ev(type, QPointF(pos), QPointF(vp->mapToGlobal(pos)), button, buttons, mods);
        QApplication::sendEvent(vp, &ev);
    }

    void Click(int row, bool tickBox, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const QPoint p = RowPoint(row, tickBox);
        Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
        Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
    }

    int Messages()
    {
        QApplication::processEvents();
        return counter.checkChanged;
    }
};
