#include "CListEdit.h"

#include "ControlMessages.h"

#include <QKeyEvent>

CListEdit::CListEdit(QWidget* list, QWidget* parent)
    : QLineEdit(parent)
    , m_list(list)
{
}

void CListEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter belongs to the edit: it must not also press the dialog's default button.
        ControlMessages::Send(m_list, ControlMessages::WM_LISTEDIT_DONE);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CListEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    ControlMessages::Send(m_list, ControlMessages::WM_LISTEDIT_DONE);
}
