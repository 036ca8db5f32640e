#pragma once

#include "CYUiEntity.h"

#include <QTimer>

// A small window that tells the user the program is starting while start-up waits on the
// maker's services; it appears only when a step takes a noticeable time.
class StartupSplash : public CYUiEntity {
    Q_OBJECT
public:
    static constexpr int kWidth = 340;
    static constexpr int kHeight = 110;
    // Steps quicker than this never show the window.
    static constexpr int kShowDelayMs = 300;

    StartupSplash();

    void SetStatus(const QString& text);
    QString Status() const { return m_status; }

    // Runs work on a worker thread while the event loop turns (and the window shows itself once
    // the work has taken kShowDelayMs); returns work's result.
    template <typename Work>
    auto RunWhileWaiting(const QString& status, Work work) -> decltype(work());

protected:
    void LoadSkinImages() override;
    void PaintContent(QPainter& painter) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void WaitFor(const std::function<bool()>& done);

    QString m_status;
    int m_dots = 0;
    QTimer m_dotTimer;
    QTimer m_showTimer;
};

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

template <typename Work>
auto StartupSplash::RunWhileWaiting(const QString& status, Work work) -> decltype(work())
{
    SetStatus(status);
    auto future = QtConcurrent::run(std::move(work));
    WaitFor([&future] { return future.isFinished(); });
    return future.result();
}
