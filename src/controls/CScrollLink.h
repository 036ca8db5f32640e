#pragma once

#include <QColor>
#include <QFont>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <functional>

// One-line marquee of link texts scrolling right to left. Resting the mouse on a text stops
// it and shows that text underlined in red; a click opens the text's address.
class CScrollLink : public QWidget {
    Q_OBJECT
public:
    using Opener = std::function<void(const QString& address)>;

    static constexpr int kScrollTimerId = 2025;
    static constexpr int kScrollInterval = 10;
    static constexpr int kResumeInterval = 1;

    struct Copy {
        int entry = 0;
        int x = 0;
    };

    explicit CScrollLink(QWidget* parent = nullptr);

    void AddEntry(const QString& text, const QString& address);
    void Start(int restart);
    // Replaces the browser call (for embedding and tests).
    void SetOpener(Opener opener);
    // The colour behind the texts, white by default; a transparent colour lets the parent's
    // drawing show through.
    void SetBackground(const QColor& colour);

    // One step of the scroll timer.
    void Tick();
    const QVector<Copy>& Copies() const { return m_copies; }
    int EntryCount() const { return m_entries.size(); }
    int EntryWidth(int entry) const;
    bool IsHovering() const { return m_hovering; }
    int HoveredEntry() const { return m_hoveredEntry; }
    bool IsScrolling() const { return m_timer.isActive(); }
    QFont NormalFont() const { return m_normalFont; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Entry {
        QString text;
        QString address;
        int width = 0;
        int height = 0;
    };

    int CopyAt(const QPoint& pos) const;
    void Resume();

    QVector<Entry> m_entries;
    QVector<Copy> m_copies;
    QFont m_normalFont;
    QFont m_hoverFont;
    QColor m_hoverColour{255, 0, 0};
    QColor m_background{Qt::white};
    bool m_hovering = false;
    int m_hoveredEntry = -1;
    int m_hoveredCopy = -1;
    QTimer m_timer;
    Opener m_opener;
};
