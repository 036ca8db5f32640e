#include "CYListCtrl.h"

#include "CYHeaderCtrl.h"
#include "ControlMessages.h"
#include "ListBitmaps.h"
#include "UiFont.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QThread>
#include <algorithm>
#include <cstring>

namespace {
const QColor kSelectedFill(229, 233, 250);
const QColor kHoveredFill(248, 248, 255);
const QColor kGridLine(226, 230, 236);

bool OnGuiThread(const QObject* o)
{
    return QThread::currentThread() == o->thread();
}
} // namespace

CYListCtrl::CYListCtrl(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_header(new CYHeaderCtrl(this))
{
    setViewportMargins(0, CYHeaderCtrl::kHeight, 0, 0);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(200, 210, 224));
    setPalette(pal);
    m_font = UiFont::Make(UiFont::Face::SongTi, 12, 400);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(20);
}

CYListCtrl::~CYListCtrl() = default;

void CYListCtrl::AddColumn(const QString& caption, int width)
{
    m_columns.push_back({caption, std::max(0, width)});
    UpdateScrollBars();
    m_header->update();
}

void CYListCtrl::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= ColumnCount())
        return;
    m_columns[column].width = std::max(0, width);
    UpdateScrollBars();
    m_header->update();
    viewport()->update();
}

void CYListCtrl::SetLastColumnFills(bool fills)
{
    m_lastColumnFills = fills;
    FitLastColumn();
}

void CYListCtrl::FitLastColumn()
{
    if (!m_lastColumnFills || m_columns.isEmpty())
        return;
    const int last = ColumnCount() - 1;
    const int width = std::max(0, viewport()->width() - ColumnLeft(last));
    if (m_columns[last].width != width)
        SetColumnWidth(last, width);
}

void CYListCtrl::Initialise()
{
    m_tickedBox = ListBitmaps::Load(ListBitmaps::kTickedBox);
    m_emptyBox = ListBitmaps::Load(ListBitmaps::kEmptyBox);
    setFont(m_font);
    m_header->Initialise();
    PlaceHeader();
}

void CYListCtrl::SetTextProvider(TextProvider provider)
{
    m_provider = std::move(provider);
}

QString CYListCtrl::RowText(int row, int column) const
{
    if (!m_provider || row < 0 || row >= m_rowCount)
        return {};
    return m_provider(row, column);
}

void CYListCtrl::SetRowCount(int n)
{
    if (!OnGuiThread(this)) {
        QMetaObject::invokeMethod(
            this, [this, n] { ApplyRowCount(n); }, Qt::QueuedConnection);
        return;
    }
    ApplyRowCount(n);
}

void CYListCtrl::ApplyRowCount(int n)
{
    if (n < 0)
        return;
    m_rowCount = n;
    {
        std::lock_guard<std::mutex> lock(m_tickLock);
        m_tickedCount = 0;
    }
    m_header->SetChecked(false);
    if (n > m_capacity) {
        m_rows.assign(static_cast<size_t>(n), RowState{});
        m_capacity = n;
    } else if (n > 0) {
        std::memset(static_cast<void*>(m_rows.data()), 0, sizeof(RowState) * size_t(n));
    }
    UpdateScrollBars();
    RedrawAll();
}

void CYListCtrl::RedrawAll()
{
    if (!OnGuiThread(this)) {
        QMetaObject::invokeMethod(
            this, [this] { viewport()->update(); }, Qt::QueuedConnection);
        return;
    }
    viewport()->update();
}

bool CYListCtrl::IsRowTicked(int row) const
{
    return row >= 0 && row < m_rowCount && m_rows[size_t(row)].ticked;
}

bool CYListCtrl::IsRowSelected(int row) const
{
    return row >= 0 && row < m_rowCount && m_rows[size_t(row)].selected;
}

bool CYListCtrl::IsRowHovered(int row) const
{
    return row >= 0 && row < m_rowCount && m_rows[size_t(row)].hovered;
}

std::vector<int> CYListCtrl::TickedRows() const
{
    std::vector<int> rows;
    rows.reserve(size_t(TickedCount()));
    for (int i = 0; i < m_rowCount; ++i)
        if (m_rows[size_t(i)].ticked)
            rows.push_back(i);
    return rows;
}

int CYListCtrl::TickedCount() const
{
    std::lock_guard<std::mutex> lock(m_tickLock);
    return m_tickedCount;
}

void CYListCtrl::AdjustTickedCount(int delta)
{
    if (delta == 0)
        return;
    std::lock_guard<std::mutex> lock(m_tickLock);
    m_tickedCount += delta;
}

void CYListCtrl::SyncHeaderCheck()
{
    // An empty list never shows its tick-all box ticked.
    m_header->SetChecked(m_rowCount > 0 && TickedCount() == m_rowCount);
}

void CYListCtrl::SetHeaderChecked(bool checked)
{
    m_header->SetChecked(checked);
}

bool CYListCtrl::IsHeaderChecked() const
{
    return m_header->IsChecked();
}

void CYListCtrl::NotifyParent()
{
    ControlMessages::Post(parentWidget(), ControlMessages::WM_LIST_CHECK_CHANGED);
}

void CYListCtrl::TickAll()
{
    if (m_capacity == 0)
        return;
    m_allTicked = true;
    {
        std::lock_guard<std::mutex> lock(m_tickLock);
        m_tickedCount = m_rowCount;
    }
    for (int i = 0; i < m_rowCount; ++i)
        m_rows[size_t(i)].ticked = 1;
    SyncHeaderCheck();
    viewport()->update();
    NotifyParent();
}

void CYListCtrl::UntickAll()
{
    {
        std::lock_guard<std::mutex> lock(m_tickLock);
        m_tickedCount = 0;
    }
    for (int i = 0; i < m_rowCount; ++i) {
        RowState& s = m_rows[size_t(i)];
        if (s.ticked) {
            s.ticked = 0;
            s.selected = 0;
        }
    }
    m_anchorRow = -1;
    SyncHeaderCheck();
    viewport()->update();
    NotifyParent();
}

bool CYListCtrl::event(QEvent* event)
{
    if (event->type() == ControlMessages::TypeOf(ControlMessages::WM_LIST_TICK_ALL)) {
        TickAll();
        return true;
    }
    if (event->type() == ControlMessages::TypeOf(ControlMessages::WM_LIST_UNTICK_ALL)) {
        UntickAll();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

QString CYListCtrl::ColumnCaption(int column) const
{
    return column >= 0 && column < ColumnCount() ? m_columns[column].caption : QString();
}

int CYListCtrl::ColumnWidth(int column) const
{
    return column >= 0 && column < ColumnCount() ? m_columns[column].width : 0;
}

int CYListCtrl::ColumnLeft(int column) const
{
    int x = 0;
    for (int c = 0; c < column && c < ColumnCount(); ++c)
        x += m_columns[c].width;
    return x;
}

int CYListCtrl::TotalColumnWidth() const
{
    return ColumnLeft(ColumnCount());
}

int CYListCtrl::TopIndex() const
{
    return verticalScrollBar()->value();
}

int CYListCtrl::RowsPerPage() const
{
    return std::max(0, viewport()->height() / kRowHeight);
}

int CYListCtrl::RowAt(const QPoint& pos) const
{
    if (pos.y() < 0 || pos.x() < 0)
        return -1;
    if (pos.x() >= TotalColumnWidth() - horizontalScrollBar()->value())
        return -1;
    const int offset = pos.y() / kRowHeight;
    if (offset > RowsPerPage())
        return -1;
    const int row = TopIndex() + offset;
    return row < m_rowCount ? row : -1;
}

QRect CYListCtrl::RowRect(int row) const
{
    return QRect(-horizontalScrollBar()->value(), (row - TopIndex()) * kRowHeight,
                 TotalColumnWidth(), kRowHeight);
}

void CYListCtrl::RedrawRow(int row)
{
    const QRect r = RowRect(row);
    if (r.bottom() >= 0 && r.top() < viewport()->height())
        viewport()->update(r.adjusted(0, 0, 0, 1));
}

void CYListCtrl::UpdateScrollBars()
{
    const int page = std::max(1, RowsPerPage());
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setRange(0, std::max(0, m_rowCount - page));
    const int w = viewport()->width();
    horizontalScrollBar()->setPageStep(std::max(1, w));
    horizontalScrollBar()->setRange(0, std::max(0, TotalColumnWidth() - w));
}

void CYListCtrl::PlaceHeader()
{
    const QRect vp = viewport()->geometry();
    m_header->setGeometry(vp.left(), vp.top() - CYHeaderCtrl::kHeight, vp.width(),
                          CYHeaderCtrl::kHeight);
    m_header->SetScrollOffset(horizontalScrollBar()->value());
}

void CYListCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    PlaceHeader();
    FitLastColumn();
}

bool CYListCtrl::viewportEvent(QEvent* event)
{
    // The viewport also narrows when the vertical scroll bar comes.
    if (event->type() == QEvent::Resize)
        FitLastColumn();
    return QAbstractScrollArea::viewportEvent(event);
}

void CYListCtrl::scrollContentsBy(int, int)
{
    m_header->SetScrollOffset(horizontalScrollBar()->value());
    viewport()->update();
}

int CYListCtrl::SetRowSelected(int row, bool selected)
{
    RowState& s = m_rows[size_t(row)];
    const RowState before = s;
    s.selected = selected;
    // In this list a tick always follows the selection.
    s.ticked = selected;
    if (before.selected != s.selected || before.ticked != s.ticked)
        RedrawRow(row);
    return int(s.ticked) - int(before.ticked);
}

void CYListCtrl::SelectOnly(int row)
{
    SelectRange(row, row);
}

void CYListCtrl::SelectRange(int anchor, int row)
{
    int lo = anchor < 0 ? 0 : std::min(anchor, row);
    int hi = anchor < 0 ? row : std::max(anchor, row);
    // The anchor survives a shorter row count; the range never reaches past the last row.
    hi = std::min(hi, m_rowCount - 1);
    lo = std::max(lo, 0);
    int delta = 0;
    for (int i = 0; i < m_rowCount; ++i)
        delta += SetRowSelected(i, i >= lo && i <= hi);
    AdjustTickedCount(delta);
    SyncHeaderCheck();
}

void CYListCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    if (m_capacity == 0)
        return;
    m_buttonDown = true;
    const QPoint pos = event->position().toPoint();
    const int row = RowAt(pos);
    m_lastDragRow = row;
    if (row < 0)
        return;

    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods & Qt::ShiftModifier) {
        SelectRange(m_anchorRow, row);
    } else if ((mods & Qt::ControlModifier) || pos.x() < kTickColumnWidth) {
        // Both toggle what the user sees, the tick: a row ticked by tick-all is not selected,
        // and toggling its selection would leave it ticked. Other rows keep their ticks.
        AdjustTickedCount(SetRowSelected(row, !m_rows[size_t(row)].ticked));
        SyncHeaderCheck();
        m_anchorRow = row;
    } else if (row != m_anchorRow || m_allTicked) {
        // After tick-all a plain click keeps only the clicked row, even on the anchor row.
        SelectOnly(row);
        if (m_allTicked) {
            m_allTicked = false;
            viewport()->update(0, 0, viewport()->width(), kAllTickedRepaintHeight);
            m_header->update();
        }
        m_anchorRow = row;
    }
    NotifyParent();
}

void CYListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    m_header->RepaintBox();
    const int row = RowAt(event->position().toPoint());
    if (row < 0) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    if (!m_buttonDown) {
        if (m_hoverRow != row) {
            if (m_hoverRow >= 0 && m_hoverRow < m_rowCount) {
                m_rows[size_t(m_hoverRow)].hovered = 0;
                RedrawRow(m_hoverRow);
            }
            m_rows[size_t(row)].hovered = 1;
            m_hoverRow = row;
            RedrawRow(row);
        }
        return;
    }
    if (row != m_lastDragRow) {
        m_lastDragRow = row;
        SelectRange(m_anchorRow, row);
        NotifyParent();
    }
}

void CYListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_buttonDown = false;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CYListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit rowDoubleClicked(RowAt(event->position().toPoint()));
}

void CYListCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    const QPoint vp = viewport()->mapFromGlobal(event->globalPos());
    emit contextMenuRequested(event->globalPos(), RowAt(vp));
}

void CYListCtrl::DrawRow(QPainter& p, int row, int y, int xOffset)
{
    const RowState& s = m_rows[size_t(row)];
    const int total = TotalColumnWidth();
    if (s.selected)
        p.fillRect(QRect(xOffset, y, total, kRowHeight), kSelectedFill);
    int left = xOffset;
    const QFontMetrics fm(m_font);
    for (int c = 0; c < ColumnCount(); ++c) {
        const int width = m_columns[c].width;
        const QRect cell(left, y, width, kRowHeight);
        left += width;
        if (cell.right() < 0 || cell.left() > viewport()->width())
            continue;
        if (!s.selected)
            p.fillRect(cell, s.hovered ? kHoveredFill : m_background);
        int textLeft = cell.left() + 5;
        if (c == 0) {
            const QImage& box = s.ticked ? m_tickedBox : m_emptyBox;
            if (!box.isNull())
                p.drawImage(cell.left() - 2, cell.top() - 2, box);
            textLeft = cell.left() + box.width() + 1;
        }
        const QRect textRect(textLeft, cell.top(), std::max(0, cell.right() - textLeft),
                             kRowHeight);
        const QString text = m_provider ? m_provider(row, c) : QString();
        if (!text.isEmpty() && textRect.width() > 0) {
            p.setPen(Qt::black);
            p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       fm.elidedText(text, Qt::ElideRight, textRect.width()));
        }
    }
}

void CYListCtrl::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    const QRect dirty = event->rect();
    p.fillRect(dirty, m_background);
    p.setFont(m_font);
    const int xOffset = -horizontalScrollBar()->value();
    const int top = TopIndex();
    const int firstRow = top + std::max(0, dirty.top() / kRowHeight);
    const int lastRow = std::min(m_rowCount - 1, top + dirty.bottom() / kRowHeight);
    for (int row = firstRow; row <= lastRow; ++row)
        DrawRow(p, row, (row - top) * kRowHeight, xOffset);

    // Grid lines over the drawn rows.
    p.setPen(kGridLine);
    const int rowsDrawn = std::max(0, std::min(m_rowCount - top, RowsPerPage() + 1));
    const int gridBottom = rowsDrawn * kRowHeight;
    for (int i = 1; i <= rowsDrawn; ++i)
        p.drawLine(xOffset, i * kRowHeight - 1, xOffset + TotalColumnWidth() - 1,
                   i * kRowHeight - 1);
    int x = xOffset;
    for (int c = 0; c < ColumnCount(); ++c) {
        x += m_columns[c].width;
        if (gridBottom > 0)
            p.drawLine(x - 1, 0, x - 1, gridBottom - 1);
    }
}
