#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QTimer>

#include <functional>

// Answers the file dialogs a window opens while a test drives it: each dialog gets the next
// queued path (typed into it as a user would pick it), or is cancelled for an empty one. The
// titles and starting folders of the dialogs are recorded.
class FileDialogAnswerer : public QObject {
public:
    struct Seen {
        QString title;
        QString folder;
        QStringList selected; // what the dialog proposed when it opened
        QStringList nameFilters;
    };

    FileDialogAnswerer()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
        m_timer.start();
    }

    // then runs once the dialog has taken the path, before the window sees it; nameFilter, when
    // given, is chosen in the dialog's file-type list first.
    void AnswerNext(const QString& path, std::function<void()> then = {},
                    const QString& nameFilter = QString())
    {
        m_answers.enqueue({path, std::move(then), nameFilter});
    }
    const QList<Seen>& Dialogs() const { return m_seen; }

private:
    void Poll()
    {
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget* w : widgets) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog || !dialog->isVisible() || m_answered.contains(dialog))
                continue;
            m_answered.append(dialog);
            m_seen.append({dialog->windowTitle(), dialog->directory().absolutePath(),
                           dialog->selectedFiles(), dialog->nameFilters()});
            const Answer answer = m_answers.isEmpty() ? Answer() : m_answers.dequeue();
            if (answer.path.isEmpty()) {
                dialog->reject();
                continue;
            }
            if (!answer.nameFilter.isEmpty())
                dialog->selectNameFilter(answer.nameFilter);
            dialog->selectFile(answer.path);
            QMetaObject::invokeMethod(dialog, "accept"); // checks the path as a click would
            if (answer.then)
                answer.then();
        }
    }

    struct Answer {
        QString path;
        std::function<void()> then;
        QString nameFilter;
    };

    QTimer m_timer;
    QQueue<Answer> m_answers;
    QList<QPointer<QFileDialog>> m_answered;
    QList<Seen> m_seen;
};
