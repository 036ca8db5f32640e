#pragma once

#include <QAbstractButton>
#include <QImage>

// Tick box drawn with the list's own box bitmaps, so every tick box of the program looks alike:
// the tick-all box of a list header and the check boxes of the windows. The 13 x 13 box sits at
// the left edge, centred vertically; a caption follows it.
class CYCheckBox : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kBoxSize = 13;
    static constexpr int kCaptionGap = 5;

    explicit CYCheckBox(QWidget* parent = nullptr);
    CYCheckBox(const QString& caption, QWidget* parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QImage m_ticked;
    QImage m_empty;
};
