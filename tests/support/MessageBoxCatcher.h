#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QQueue>
#include <QStringList>
#include <QTimer>

// Answers the message boxes a window raises while a test drives it, and records what they said.
// The box is the real modal QMessageBox of the program; the catcher only presses one of its
// buttons, as a user would. Answers are taken in order; without one left, the box's default
// (or escape) button is pressed.
class MessageBoxCatcher : public QObject {
public:
    struct Shown {
        QString text;
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
    };

    MessageBoxCatcher()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
        m_timer.start();
    }

    void AnswerNext(QMessageBox::StandardButton button) { m_answers.enqueue(button); }

    const QList<Shown>& Boxes() const { return m_shown; }
    QStringList Texts() const
    {
        QStringList texts;
        for (const Shown& s : m_shown)
            texts.append(s.text);
        return texts;
    }
    void Clear() { m_shown.clear(); }

private:
    void Poll()
    {
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget* w : widgets) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible() || m_answered.contains(box))
                continue;
            m_answered.append(box);
            m_shown.append({box->text(), box->windowTitle(), box->icon(), box->standardButtons()});
            QAbstractButton* button = nullptr;
            if (!m_answers.isEmpty())
                button = box->button(m_answers.dequeue());
            if (!button)
                button = box->defaultButton() ? static_cast<QAbstractButton*>(box->defaultButton())
                                              : box->escapeButton();
            if (!button && !box->buttons().isEmpty())
                button = box->buttons().first();
            if (button)
                button->click();
        }
    }

    QTimer m_timer;
    QQueue<QMessageBox::StandardButton> m_answers;
    QList<QPointer<QMessageBox>> m_answered;
    QList<Shown> m_shown;
};
