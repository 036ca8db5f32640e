/*
 * Table of words edited in place through one hidden CListEdit that lives on the viewport. A double
 * click on a placeholder cell records that cell and calls BeginEdit, which moves the editor over
 * it and gives it the focus. When the editor reports it is done, event() turns that message into
 * EndEdit, which trims, checks and stores the word, widens column 0 and hides the editor.
 * Scrolling and resizing move a visible editor back over its cell, and RowDelegate draws every
 * cell at the fixed row height in the list's own font.
 */
#include "CUgListCtrl.h"

#include "AppMessageBox.h"

#include "CListEdit.h"
#include "ControlMessages.h"
#include "TextRules.h"
#include "UiFont.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {
const QColor kSelectedFill(229, 233, 250);
const QColor kEvenFill(Qt::white);
const QColor kOddFill(Qt::white);
} // namespace

// Draws each cell: a fill for selected or plain rows, then the item's text in the list's font,
// aligned as its column header says and elided at the right.
class CUgListCtrl::RowDelegate : public QAbstractItemDelegate {
public:
    explicit RowDelegate(CUgListCtrl* list)
        : QAbstractItemDelegate(list)
        , m_list(list)
    {
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QRect cell = option.rect;
        // Column 0's fill starts two pixels left of its cell.
        if (index.column() == 0)
            cell.setLeft(cell.left() - 2);
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(cell, selected ? kSelectedFill : (index.row() % 2 ? kOddFill : kEvenFill));
        QHeaderView* header = m_list->horizontalHeader();
        Qt::Alignment align = Qt::AlignLeft;
        // Only the header's horizontal alignment is kept; vertical centring is always added below.
        if (QTableWidgetItem* h = m_list->horizontalHeaderItem(index.column()))
            align = Qt::Alignment(h->textAlignment()) & Qt::AlignHorizontal_Mask;
        Q_UNUSED(header);
        // Two pixels of padding on each side: in a 192-pixel cell the text may take 188 pixels
        // before it is cut with an ellipsis.
        const QRect textRect = option.rect.adjusted(2, 0, -2, 0);
        const QFontMetrics fm(m_list->TextFont());
        p->setFont(m_list->TextFont());
        p->setPen(m_list->palette().color(QPalette::Text));
        p->drawText(textRect, align | Qt::AlignVCenter | Qt::TextSingleLine,
                    fm.elidedText(index.data().toString(), Qt::ElideRight, textRect.width()));
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {kMinColumnWidth, kRowHeight};
    }

private:
    CUgListCtrl* m_list;
};

CUgListCtrl::CUgListCtrl(QWidget* parent)
    : QTableWidget(parent)
    , m_editor(new CListEdit(this, viewport()))
{
    m_textFont = UiFont::Make(UiFont::Face::SongTi, 13);
    setFont(m_textFont);
    setItemDelegate(new RowDelegate(this));
    // Qt's own editing is off; the only way in is BeginEdit, reached by the double click or
    // BeginEditRow.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setWordWrap(false);
    verticalHeader()->hide();
    // The minimum is lowered to 1 so it cannot hold rows above the 18-pixel height set next.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);

    // The name is the text of CListEdit::kControlId's value.
    m_editor->setObjectName(QStringLiteral("1001"));
    // The editor itself refuses input past 29 characters, before EndEdit makes its own check.
    m_editor->setMaxLength(kMaxWordLength);
    m_editor->setFont(m_textFont);
    m_editor->setFrame(true);
    // A one-pixel border and no padding: the style's frame leaves too little of an 18-pixel
    // row for the text, which was cut at the bottom.
    m_editor->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid rgb(122, 122, 122); padding: 0px; }"));
    m_editor->hide();
}

CUgListCtrl::~CUgListCtrl() = default;

void CUgListCtrl::AddColumn(const QString& caption, int width, Qt::Alignment align)
{
    const int c = columnCount();
    setColumnCount(c + 1);
    auto* item = new QTableWidgetItem(caption);
    item->setTextAlignment(align | Qt::AlignVCenter);
    setHorizontalHeaderItem(c, item);
    setColumnWidth(c, width);
    // Only the first column seeds the fitted width, never below 192: a first column added at 150
    // pixels is drawn at 150 until the first finished edit sets it to 192.
    if (c == 0)
        m_columnWidth = std::max(width, kMinColumnWidth);
}

int CUgListCtrl::InsertItem(int row, const QString& text)
{
    // Out-of-range rows are clamped: -5 inserts at the top and any row past the end appends; the
    // row actually used is returned.
    row = std::clamp(row, 0, rowCount());
    insertRow(row);
    setRowHeight(row, kRowHeight);
    SetItemText(row, 0, text);
    return row;
}

void CUgListCtrl::SetItemText(int row, int column, const QString& text)
{
    // Cells outside the table are ignored without error; an existing item is reused rather than
    // replaced.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    if (QTableWidgetItem* it = item(row, column))
        it->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
}

QString CUgListCtrl::GetItemText(int row, int column) const
{
    const QTableWidgetItem* it = item(row, column);
    // A cell without an item, including one outside the table, reads as an empty string.
    return it ? it->text() : QString();
}

void CUgListCtrl::DeleteItem(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // Once hidden, IsEditing is false and EndEdit returns at once, so an edit open during a
    // deletion is dropped, not stored.
    if (IsEditing())
        m_editor->hide();
    removeRow(row);
}

void CUgListCtrl::DeleteAllItems()
{
    // As in DeleteItem, an open edit is discarded together with the rows.
    m_editor->hide();
    setRowCount(0);
}

void CUgListCtrl::SetEditableColumns(const QSet<int>& columns)
{
    m_editableColumns = columns;
}

void CUgListCtrl::SetMessageSink(MessageSink sink)
{
    m_sink = std::move(sink);
}

bool CUgListCtrl::IsEditing() const
{
    return !m_editor->isHidden();
}

void CUgListCtrl::BeginEditRow(int row)
{
    m_editRow = row;
    m_editColumn = 0;
    // Column 0 is always the target; when it is not editable the row is still recorded but no
    // editor opens.
    if (m_editableColumns.contains(0))
        BeginEdit();
}

void CUgListCtrl::BeginEdit()
{
    // Nothing is shown when the column is not in the editable set or the cell lies outside the
    // table.
    if (!m_editableColumns.contains(m_editColumn) || m_editRow < 0 || m_editRow >= rowCount() ||
        m_editColumn >= columnCount())
        return;
    PlaceEditor();
    m_editor->setText(GetItemText(m_editRow, m_editColumn));
    m_editor->show();
    m_editor->raise();
    // The whole old text is selected so that typing replaces it.
    m_editor->selectAll();
    m_editor->setFocus(Qt::OtherFocusReason);
    viewport()->repaint();
}

void CUgListCtrl::PlaceEditor()
{
    // Without a chosen cell there is nothing to cover. visualRect is in viewport coordinates, the
    // editor's own parent, so a cell at (0, 36, 192, 18) puts the editor at (0, 35, 192, 20).
    if (m_editRow < 0 || m_editColumn < 0)
        return;
    // One pixel over the grid lines above and below, so the text has the row's full height.
    m_editor->setGeometry(
        visualRect(model()->index(m_editRow, m_editColumn)).adjusted(0, -1, 0, 1));
}

void CUgListCtrl::ShowMessage(const QString& text, const QString& title)
{
    // A sink set with SetMessageSink takes the place of the message box.
    if (m_sink) {
        m_sink(text, title);
        return;
    }
    AppMessageBox::Show(this, text, title);
}

void CUgListCtrl::EndEdit()
{
    // Hiding the editor or showing a message moves the focus away from it and would end
    // the same edit a second time.
    if (m_ending || !IsEditing())
        return;
    m_ending = true;
    const QString current = GetItemText(m_editRow, m_editColumn);
    QString word = TextRules::Trim(m_editor->text());
    // Input that is blank after trimming keeps the cell's previous text, such as the placeholder.
    if (word.isEmpty()) {
        word = current;
    } else {
        // The word is compared with the trimmed text of every other row in the same column,
        // placeholder rows excepted; each match shows the duplicate message and puts the previous
        // text back.
        for (int r = 0; r < rowCount(); ++r) {
            const QString other = TextRules::Trim(GetItemText(r, m_editColumn));
            if (other == kPlaceholder)
                continue;
            if (other == word && r != m_editRow) {
                ShowMessage(kDuplicateMessage, QString());
                word = current;
            }
        }
    }
    // The limit counts characters after trimming; at 29, the editor's own limit, the message
    // already shows and left() keeps all 29.
    if (word.size() >= kMaxWordLength) {
        ShowMessage(kTooLongMessage, kTooLongTitle);
        word = word.left(kMaxWordLength);
    }
    // Column 0 only grows: at width 192, a word 170 pixels wide exceeds 192 - 30 = 162, so the
    // column becomes 200; a narrower word leaves it as it is.
    m_columnWidth = std::max(m_columnWidth, kMinColumnWidth);
    const int textWidth = QFontMetrics(m_textFont).horizontalAdvance(word);
    if (textWidth > m_columnWidth - kFitMargin)
        m_columnWidth = textWidth + kFitMargin;
    // Only column 0's width is fitted, whichever column was edited.
    setColumnWidth(0, m_columnWidth);
    SetItemText(m_editRow, m_editColumn, word);
    m_editor->hide();
    m_ending = false;
}

bool CUgListCtrl::event(QEvent* event)
{
    // The editor's done message, sent on Enter and on focus loss, ends the edit and is consumed
    // here rather than passed to the table.
    if (event->type() == ControlMessages::TypeOf(ControlMessages::WM_LISTEDIT_DONE)) {
        EndEdit();
        return true;
    }
    return QTableWidget::event(event);
}

void CUgListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base handler runs first so the clicked row is selected.
    QTableWidget::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    // The clicked cell is recorded even when no edit follows.
    m_editRow = index.row();
    m_editColumn = index.column();
    // Only a cell whose text is exactly the placeholder opens the editor, and BeginEdit still
    // requires an editable column.
    if (GetItemText(m_editRow, m_editColumn) == kPlaceholder)
        BeginEdit();
}

void CUgListCtrl::scrollContentsBy(int dx, int dy)
{
    QTableWidget::scrollContentsBy(dx, dy);
    // A visible editor follows its cell when the contents scroll.
    if (IsEditing())
        PlaceEditor();
}

void CUgListCtrl::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    // Cell positions can change with the size, so a visible editor is placed again.
    if (IsEditing())
        PlaceEditor();
}
