#include "SkinnedComboBox.h"

#include "SkinnedInputs.h"
#include "UiFont.h"
#include "xedit.h"

#include <QPainter>
#include <QPainterPath>

SkinnedComboBox::SkinnedComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setFont(UiFont::Make(UiFont::Face::SongTi, 13));
    const QColor f = xedit::kFrameColour;
    const QString frame = QStringLiteral("rgb(%1,%2,%3)").arg(f.red()).arg(f.green()).arg(f.blue());
    // The arrow is drawn in paintEvent; the sheet only keeps its place.
    setStyleSheet(
        SkinnedInputs::FrameStyleSheet(QStringLiteral("QComboBox")) +
        QStringLiteral("QComboBox::drop-down { subcontrol-origin: border; width: %2px;"
                       " border-left: 1px solid %1; background: rgb(246,248,251); }"
                       "QComboBox::down-arrow { image: none; width: 0px; height: 0px; }"
                       "QComboBox QAbstractItemView { border: 1px solid %1; background: white;"
                       " selection-background-color: rgb(37,130,200); selection-color: white; }")
            .arg(frame)
            .arg(kDropDownWidth));
}

void SkinnedComboBox::paintEvent(QPaintEvent* event)
{
    QComboBox::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(isEnabled() ? QColor(76, 111, 160) : QColor(160, 160, 160), 1.6, Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin));
    const QPointF c(width() - kDropDownWidth / 2.0, height() / 2.0);
    QPainterPath chevron;
    chevron.moveTo(c + QPointF(-4, -2));
    chevron.lineTo(c + QPointF(0, 2));
    chevron.lineTo(c + QPointF(4, -2));
    p.drawPath(chevron);
}
