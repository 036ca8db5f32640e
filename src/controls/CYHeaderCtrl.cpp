/*
 * Header widget on a CYListCtrl that paints each column's caption from the list's column geometry,
 * shifted by the horizontal scroll offset, over a stretched background strip. Its tick-all box
 * posts a tick-all or untick-all message to the list on each user click. Initialise must run
 * before the strip and the box appear.
 */
#include "CYHeaderCtrl.h"

#include "CYCheckBox.h"
#include "CYListCtrl.h"
#include "ControlMessages.h"
#include "ListBitmaps.h"
#include "UiFont.h"

#include <QPainter>

CYHeaderCtrl::CYHeaderCtrl(CYListCtrl* list)
    : QWidget(list)
    , m_list(list)
    , m_box(new CYCheckBox(this))
{
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_box->setObjectName(QStringLiteral("tickAllBox"));
    m_box->setGeometry(5, 5, 13, 13);
    m_box->hide();
    // clicked comes only from user clicks, not from setChecked, so SetChecked changes the box
    // without posting a message.
    connect(m_box, &CYCheckBox::clicked, this, [this](bool checked) {
        ControlMessages::Post(m_list, checked ? ControlMessages::WM_LIST_TICK_ALL
                                              : ControlMessages::WM_LIST_UNTICK_ALL);
    });
}

void CYHeaderCtrl::Initialise()
{
    m_strip = ListBitmaps::Load(ListBitmaps::kHeaderStrip);
    m_box->show();
    m_box->raise();
    update();
}

bool CYHeaderCtrl::IsChecked() const
{
    return m_box->isChecked();
}

void CYHeaderCtrl::SetChecked(bool checked)
{
    if (m_box->isChecked() != checked)
        m_box->setChecked(checked);
}

void CYHeaderCtrl::RepaintBox()
{
    m_box->update();
}

void CYHeaderCtrl::SetScrollOffset(int x)
{
    m_scrollOffset = x;
    // The box scrolls with column 0: an offset of 40 puts it at x = -35, out of view.
    m_box->move(5 - x, 5);
    update();
}

void CYHeaderCtrl::leaveEvent(QEvent* event)
{
    RepaintBox();
    QWidget::leaveEvent(event);
}

void CYHeaderCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect all = rect();
    p.fillRect(all, QColor(240, 244, 250));
    // The strip's first pixel column is stretched over the whole header.
    if (!m_strip.isNull())
        p.drawImage(all, m_strip, QRect(0, 0, 1, m_strip.height()));
    p.setFont(UiFont::Make(UiFont::Face::SongTi, 12));
    const int columns = m_list->ColumnCount();
    for (int c = 0; c < columns; ++c) {
        const int left = m_list->ColumnLeft(c) - m_scrollOffset;
        const int width = m_list->ColumnWidth(c);
        // Columns lying wholly outside the header are skipped.
        if (left + width < 0 || left > all.width())
            continue;
        p.setPen(QColor(200, 212, 228));
        p.drawLine(left + width - 1, 3, left + width - 1, all.height() - 4);
        // The strip is redrawn one pixel narrower than the column so the divider line drawn just
        // above stays visible.
        if (!m_strip.isNull())
            p.drawImage(QRect(left, 0, width - 1, 26), m_strip, QRect(0, 0, 1, m_strip.height()));
        p.setPen(Qt::black);
        // The first caption starts past the tick-all box so the two never overlap.
        const int textLeft = left + (c == 0 ? 22 : 5);
        // The caption width is kept from going negative in narrow columns.
        p.drawText(QRect(textLeft, 6, std::max(0, left + width - textLeft - 2), 16),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_list->ColumnCaption(c));
    }
}
