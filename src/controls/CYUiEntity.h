#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPixmap>
#include <QRect>

class QPainter;

// Base of every skinned window: frameless, white with a one-pixel frame, a caption band with
// logo and title for fixed dialogs, moved by its top 32 pixels, optionally resized by its
// borders. The whole window is composed on one surface and copied to the screen at once.
class CYUiEntity : public QDialog {
    Q_OBJECT
public:
    enum class HitZone {
        Nowhere,
        Client,
        Caption,
        Left,
        Right,
        Top,
        Bottom,
        TopLeft,
        TopRight,
        BottomLeft,
        BottomRight
    };

    static constexpr int kCaptionDragHeight = 32;
    static constexpr int kBorderWidth = 3;
    static constexpr int kCornerSize = 10;
    static constexpr int kMinTrackWidth = 1100;
    static constexpr int kMinTrackHeight = 600;

    explicit CYUiEntity(QWidget* parent = nullptr);
    ~CYUiEntity() override;

    void InitSkin(bool resizable, bool childPanel);
    void SetTitleAndSize(const QString& title, int width, int height);

    // Children are addressed by their control id (set with SetControlId) or directly.
    static void SetControlId(QWidget* child, int id);
    QWidget* ChildById(int id) const;
    void MoveChild(int id, int x, int y, int width, int height);
    int MoveChildGetEdge(int id, int x, int y, int width, int height, int mode);
    int MoveChildKeepSize(int id, int x, int y);

    // Draw on the window surface; they do nothing outside a paint or for a null image.
    void DrawImagePart(const QImage& image, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
                       int sh);
    void DrawTextAt(const QString& text, int x, int y, const QColor& colour, int height,
                    bool arial);
    static void DrawImagePart(QPainter& painter, const QImage& image, int dx, int dy, int dw,
                              int dh, int sx, int sy, int sw, int sh);

    HitZone HitTest(const QPoint& globalPos) const;

    bool IsResizable() const { return m_resizable; }
    bool IsChildPanel() const { return m_childPanel; }
    // Follows the window's real state, however it was maximised (by the program, the window
    // manager or a keyboard shortcut).
    bool IsMaximised() const { return isMaximized(); }
    bool IsSkinReady() const { return m_skinReady; }
    void ToggleMaximised();
    // Shows the window maximised to the work area, also where no window manager would do it.
    void ShowMaximised();
    QString Title() const { return m_title; }
    // Window rectangle in its own coordinates, as last measured.
    QRect WindowRect() const { return m_windowRect; }

    void done(int result) override;

protected:
    virtual void LoadSkinImages() {}
    virtual void LayoutControls() {}
    virtual void PaintContent(QPainter& painter) { Q_UNUSED(painter); }
    virtual void ReleaseSkinImages() {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

    // The work area of the window's screen (the desktop without its panels).
    QRect AvailableArea() const;

    QFont m_titleFont;
    QFont m_labelFont;
    QFont m_headingFont;
    QFont m_smallFont;
    QFont m_bodyFont;
    QPen m_framePen;
    QColor m_background = Qt::white;
    QImage m_captionBand;
    QImage m_logo;

private:
    enum class DragMode { None, Move, Resize };

    void MeasureAndRebuildSurface();
    void CentreOnParentOrScreen();
    void ReleaseSkin();
    static bool IsBorderZone(HitZone zone);

    QString m_title;
    QRect m_windowRect;
    QPixmap m_surface;
    QPainter* m_painter = nullptr;
    bool m_skinReady = false;
    bool m_resizable = false;
    bool m_childPanel = false;
    QRect m_normalGeometry; // where a restored window goes

    DragMode m_dragMode = DragMode::None;
    HitZone m_dragZone = HitZone::Nowhere;
    QPoint m_pressGlobal;
    QRect m_pressGeometry;
};
