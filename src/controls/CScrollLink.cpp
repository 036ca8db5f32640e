/*
 * Scrolls a row of text entries leftwards one pixel per timer step, each visible instance being a
 * Copy that names an entry and its current x. Start(1) measures every entry with the normal font
 * and seeds a copy of entry 0 at the right edge. Tick moves the copies, appends the next entry
 * when one reaches the left edge, and drops the leading copy once it has passed out. Mouse moves
 * find the copy under the pointer and stop the timer while it rests there; a left click hands that
 * entry's address to the opener.
 */
#include "CScrollLink.h"

#include "OpenUrlInBrowser.h"
#include "UiFont.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

CScrollLink::CScrollLink(QWidget* parent)
    : QWidget(parent)
{
    m_normalFont = UiFont::Make(UiFont::Face::YaHei, 22, 400);
    m_hoverFont = UiFont::Make(UiFont::Face::YaHei, 22, 400, true);
    // Needed so mouseMoveEvent arrives without a button held, which is how hovering is detected.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_timer.setObjectName(QString::number(kScrollTimerId));
    m_timer.setInterval(kScrollInterval);
    connect(&m_timer, &QTimer::timeout, this, &CScrollLink::Tick);
    m_opener = [](const QString& address) { OpenUrlInBrowser(address); };
}

void CScrollLink::AddEntry(const QString& text, const QString& address)
{
    m_entries.push_back({text, address, 0, 0});
}

void CScrollLink::SetOpener(Opener opener)
{
    m_opener = std::move(opener);
}

void CScrollLink::SetBackground(const QColor& colour)
{
    m_background = colour;
    // Opaque painting is claimed only for a fully opaque colour, so with a translucent one Qt
    // still draws what lies beneath.
    setAttribute(Qt::WA_OpaquePaintEvent, colour.alpha() == 255);
    update();
}

int CScrollLink::EntryWidth(int entry) const
{
    // Out-of-range indices give 0, and widths stay 0 until Start(1) has measured them.
    return entry >= 0 && entry < m_entries.size() ? m_entries[entry].width : 0;
}

void CScrollLink::Start(int restart)
{
    // With no entries the timer is left as it was.
    if (m_entries.isEmpty())
        return;
    m_timer.stop();
    // Only 1 rebuilds the copies; any other value keeps their positions and just restarts the
    // timer.
    if (restart == 1) {
        m_copies.clear();
        const QFontMetrics fm(m_normalFont);
        for (Entry& e : m_entries) {
            e.width = fm.horizontalAdvance(e.text);
            e.height = fm.height();
        }
        // The first copy starts at x = width(), just past the right edge, so it slides in from
        // outside.
        m_copies.push_back({0, width()});
        update();
    }
    m_timer.start(kScrollInterval);
}

void CScrollLink::Resume()
{
    // The first step comes at once, the following ones at the normal pace.
    m_timer.start(kResumeInterval);
}

void CScrollLink::Tick()
{
    // Undoes the 1 ms interval set by Resume once its first step has run.
    if (m_timer.isActive() && m_timer.interval() != kScrollInterval)
        m_timer.setInterval(kScrollInterval);
    if (m_entries.isEmpty() || m_copies.isEmpty())
        return;
    const int count = m_copies.size();
    // count is taken before the loop, so copies appended in this pass move only from the next
    // tick. With width 300, a copy seeded at 300 reaches 0 after 300 ticks; on tick 301 it moves
    // to -1 and entry (last + 1) % size appears at 300.
    for (int i = 0; i < count; ++i) {
        const bool wasAtLeftEdge = m_copies[i].x == 0;
        m_copies[i].x -= 1;
        if (wasAtLeftEdge) {
            const int next = (m_copies.last().entry + 1) % m_entries.size();
            m_copies.push_back({next, width()});
        }
    }
    const Copy& first = m_copies.first();
    // Only the leading copy is tested, once its right end has passed x = 0; the hovered index
    // drops by one so it still names the same copy.
    if (first.x + m_entries[first.entry].width <= 0) {
        m_copies.removeFirst();
        if (m_hoveredCopy >= 0)
            --m_hoveredCopy;
    }
    update();
}

int CScrollLink::CopyAt(const QPoint& pos) const
{
    for (int i = 0; i < m_copies.size(); ++i) {
        const Entry& e = m_entries[m_copies[i].entry];
        // The copy's span is clipped to the widget: a 100-pixel copy at x = -20 hits for 0 <= x <
        // 80. Vertically only the centred text line counts, and the first matching copy wins.
        const int left = std::max(m_copies[i].x, 0);
        const int right = std::min(width(), m_copies[i].x + e.width);
        const int top = (height() - e.height) / 2;
        if (pos.x() >= left && pos.x() < right && pos.y() >= top && pos.y() < top + e.height)
            return i;
    }
    return -1;
}

void CScrollLink::mouseMoveEvent(QMouseEvent* event)
{
    const int copy = CopyAt(event->position().toPoint());
    // Hovering stops the scroll even over an entry with no address; such an entry is painted
    // plainly and a click on it does nothing.
    if (copy >= 0 && !m_hovering) {
        m_timer.stop();
        m_hovering = true;
        m_hoveredCopy = copy;
        m_hoveredEntry = m_copies[copy].entry;
        update();
    } else if (copy < 0 && m_hovering) {
        m_hovering = false;
        m_hoveredEntry = -1;
        m_hoveredCopy = -1;
        update();
        Resume();
    }
}

void CScrollLink::leaveEvent(QEvent* event)
{
    if (m_hovering) {
        m_hovering = false;
        m_hoveredEntry = -1;
        m_hoveredCopy = -1;
        update();
        Resume();
    }
    QWidget::leaveEvent(event);
}

void CScrollLink::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Opens the entry recorded when the hover began.
    if (m_hovering && m_hoveredEntry >= 0 && !m_entries[m_hoveredEntry].address.isEmpty() &&
        m_opener)
        m_opener(m_entries[m_hoveredEntry].address);
}

void CScrollLink::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_background.alpha() > 0)
        p.fillRect(rect(), m_background);
    p.setClipRect(rect());
    for (int i = 0; i < m_copies.size(); ++i) {
        const Copy& c = m_copies[i];
        const Entry& e = m_entries[c.entry];
        const bool hovered =
            m_hovering && i == m_hoveredCopy && !m_entries[c.entry].address.isEmpty();
        p.setFont(hovered ? m_hoverFont : m_normalFont);
        p.setPen(hovered ? m_hoverColour : QColor(Qt::black));
        // The rectangle runs from the copy's x past the right edge by the text's width, so the
        // single line is never elided; the clip set above cuts whatever lies outside.
        p.drawText(QRect(c.x, 0, std::max(0, width() - c.x) + e.width, height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, e.text);
    }
}
