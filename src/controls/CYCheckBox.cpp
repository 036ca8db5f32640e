/*
 * Checkable button that draws one of two list bitmaps according to isChecked, shifted so the box
 * inside lands at the left edge, centred vertically, with the caption to its right; the whole
 * widget takes clicks.
 */
#include "CYCheckBox.h"

#include "ListBitmaps.h"

#include <QPainter>

namespace {
// Where the box lies inside the 25 x 25 bitmaps.
constexpr int kBoxOffset = 6;
} // namespace

CYCheckBox::CYCheckBox(QWidget* parent)
    : QAbstractButton(parent)
    , m_ticked(ListBitmaps::Load(ListBitmaps::kTickedBox))
    , m_empty(ListBitmaps::Load(ListBitmaps::kEmptyBox))
{
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

CYCheckBox::CYCheckBox(const QString& caption, QWidget* parent)
    : CYCheckBox(parent)
{
    setText(caption);
}

QSize CYCheckBox::sizeHint() const
{
    const int textWidth =
        text().isEmpty() ? 0 : kCaptionGap + fontMetrics().horizontalAdvance(text());
    // For a caption 40 pixels wide the hint is 13 + 5 + 40 = 58 wide, and as tall as the font or
    // the box, whichever is taller.
    return {kBoxSize + textWidth, std::max(kBoxSize, fontMetrics().height())};
}

bool CYCheckBox::hitButton(const QPoint& pos) const
{
    // The whole rectangle, caption included, toggles the box.
    return rect().contains(pos);
}

void CYCheckBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int boxTop = (height() - kBoxSize) / 2;
    const QImage& box = isChecked() ? m_ticked : m_empty;
    // The opacity stays set while the caption is drawn too, which is also grey.
    if (!isEnabled())
        p.setOpacity(0.45);
    // Drawn 6 pixels up and left so the box inside the bitmap starts at x = 0 and y = boxTop.
    p.drawImage(-kBoxOffset, boxTop - kBoxOffset, box);
    if (text().isEmpty())
        return;
    p.setPen(isEnabled() ? palette().color(QPalette::WindowText) : QColor(160, 160, 160));
    const QRect textRect(kBoxSize + kCaptionGap, 0, width() - kBoxSize - kCaptionGap, height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
