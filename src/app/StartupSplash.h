#pragma once

#include "CYUiEntity.h"

#include <QFuture>
#include <QTimer>

#include <functional>

class CYButton;

// A small window that tells the user the program is starting while start-up waits on the
// maker's services; it appears only when a step takes a noticeable time, and may offer to skip
// a step that takes too long.
class StartupSplash : public CYUiEntity {
    Q_OBJECT
public:
    static constexpr int kWidth = 340;
    static constexpr int kHeight = 110;
    // Steps quicker than this never show the window.
    static constexpr int kShowDelayMs = 300;
    static inline const QString kSkipCaption = QStringLiteral("跳过");

    StartupSplash();

    void SetStatus(const QString& text);
    QString Status() const { return m_status; }
    CYButton* SkipButton() const { return m_skip; }

    // Turns the event loop until the work has finished, showing the window once it has taken
    // kShowDelayMs. With skipAfterMs >= 0 the window offers "跳过" after that long. True when the
    // work finished; false when the user skipped it, the work then still running.
    template <typename T>
    bool Wait(const QString& status, const QFuture<T>& work, int skipAfterMs = -1)
    {
        SetStatus(status);
        return WaitFor([&work] { return work.isFinished(); }, skipAfterMs);
    }

protected:
    void LoadSkinImages() override;
    void PaintContent(QPainter& painter) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool WaitFor(const std::function<bool()>& done, int skipAfterMs);

    CYButton* m_skip;
    QString m_status;
    int m_dots = 0;
    QTimer m_dotTimer;
    QTimer m_showTimer;
};
