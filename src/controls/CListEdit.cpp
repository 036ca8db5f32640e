#include "CListEdit.h"

#include "ControlMessages.h"

#include <QKeyEvent>

CListEdit::CListEdit(QWidget* list, QWidget* parent)
    : QLineEdit(parent)
    , m_list(list) {}

void CListEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        ControlMessages::Send(m_list, ControlMessages::WM_LISTEDIT_DONE);
    QLineEdit::keyPressEvent(event);
}

void CListEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    ControlMessages::Send(m_list, ControlMessages::WM_LISTEDIT_DONE);
}
