#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

// Window messages between the controls and their owners, carried as plain QEvents whose type is
// the message number (all lie in Qt's user range).
namespace ControlMessages {

constexpr int WM_LISTEDIT_DONE = 1034;      // CListEdit -> its CUgListCtrl: edit finished
constexpr int WM_LIST_CHECK_CHANGED = 1525; // CYListCtrl -> parent: ticks changed
constexpr int WM_LIST_TICK_ALL = 1527;      // CYHeaderCtrl -> its list
constexpr int WM_LIST_UNTICK_ALL = 1528;    // CYHeaderCtrl -> its list

inline QEvent::Type TypeOf(int message)
{
    return static_cast<QEvent::Type>(message);
}

inline void Post(QObject* receiver, int message)
{
    if (receiver)
        QCoreApplication::postEvent(receiver, new QEvent(TypeOf(message)));
}

inline bool Send(QObject* receiver, int message)
{
    if (!receiver)
        return false;
    QEvent ev(TypeOf(message));
    return QCoreApplication::sendEvent(receiver, &ev);
}

} // namespace ControlMessages
