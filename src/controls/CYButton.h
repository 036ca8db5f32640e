#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QRect>

// Image button: one PNG holds the state slices side by side (normal, hovered, pressed,
// disabled). A slice the image does not have is simply not drawn.
class CYButton : public QAbstractButton {
    Q_OBJECT
public:
    enum State { Normal = 0, Hovered = 1, Pressed = 2 };
    static constexpr int kDisabledSlice = 3;
    static constexpr int kMaxCaptionLength = 259;
    static constexpr int kTooltipVisibleMs = 5000;
    static constexpr int kTooltipDelayMs = 10;

    explicit CYButton(QWidget* parent = nullptr);
    CYButton(const QString& caption, QWidget* parent);

    void SetImage(const QString& path, int states, bool sticky = false, bool drawCaption = false);
    void MoveTo(int x, int y);
    int MoveToGetRight(int x, int y);
    void SetTooltip(const QString& text);
    void SetCaptionStyle(const QColor& normal, bool bold, int height, const QColor& pressed);
    void SetCaptionColours(const QColor& normal, const QColor& pressed);
    void SetCaptionHeight(int height);

    int State() const { return m_state; }
    // Owners of sticky buttons release them with SetState(Normal).
    void SetState(int state);
    int SliceWidth() const { return m_sliceWidth; }
    int SliceHeight() const { return m_sliceHeight; }
    int StateCount() const { return m_states; }
    bool IsSticky() const { return m_sticky; }
    // Slice index the next paint uses: the state, or the disabled slice.
    int CurrentSlice() const { return isEnabled() ? m_state : kDisabledSlice; }

    QSize sizeHint() const override { return {m_sliceWidth, m_sliceHeight}; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetStateAndRedraw(int state);

    QImage m_image;
    int m_states = 1;
    int m_sliceWidth = 0;
    int m_sliceHeight = 0;
    int m_state = Normal;
    bool m_sticky = false;
    bool m_drawCaption = false;
    QColor m_normalColour = Qt::black;
    QColor m_pressedColour = Qt::black;
    int m_captionHeight = 14;
    bool m_bold = false;
    QRect m_rect;
    QString m_tooltipText;
    bool m_tooltipWanted = false;
};
