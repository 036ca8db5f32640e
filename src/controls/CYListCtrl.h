#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QVector>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class CYHeaderCtrl;

// Report list with a tick box in every row. The owner keeps the row texts and answers them
// through the text provider; the control keeps only the row count and, per row, the ticked,
// selected and hovered bytes, so its cost does not grow with rows that are off screen beyond
// that state array. Selecting a row with the mouse ticks it; losing the selection unticks it.
class CYListCtrl : public QAbstractScrollArea {
    Q_OBJECT
public:
    using TextProvider = std::function<QString(int row, int column)>;

    static constexpr int kRowHeight = 23;
    static constexpr int kTickColumnWidth = 25;
    static constexpr int kAllTickedRepaintHeight = 20;

    explicit CYListCtrl(QWidget* parent = nullptr);
    ~CYListCtrl() override;

    void AddColumn(const QString& caption, int width);
    void SetColumnWidth(int column, int width);
    // The last column takes whatever width the others leave, whenever the list is resized.
    void SetLastColumnFills(bool fills);
    void Initialise();
    void SetTextProvider(TextProvider provider);

    // May be called from a worker thread: the change is then carried out on the GUI thread.
    void SetRowCount(int n);
    void RedrawAll();

    void TickAll();
    void UntickAll();
    void SyncHeaderCheck();
    void SetHeaderChecked(bool checked);
    bool IsHeaderChecked() const;

    int RowCount() const { return m_rowCount; }
    // Row states are GUI-thread data: a worker that needs the ticked rows gets this snapshot.
    std::vector<int> TickedRows() const;
    int Capacity() const { return m_capacity; }
    bool IsRowTicked(int row) const;
    bool IsRowSelected(int row) const;
    bool IsRowHovered(int row) const;
    int TickedCount() const;
    int AnchorRow() const { return m_anchorRow; }
    int HoverRow() const { return m_hoverRow; }
    bool IsAllTicked() const { return m_allTicked; }

    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    QString ColumnCaption(int column) const;
    int ColumnWidth(int column) const;
    int ColumnLeft(int column) const;
    int TotalColumnWidth() const;

    int TopIndex() const;
    int RowsPerPage() const;
    // Row under a viewport point among the visible rows, or -1.
    int RowAt(const QPoint& viewportPos) const;
    QRect RowRect(int row) const;
    CYHeaderCtrl* Header() const { return m_header; }
    QString RowText(int row, int column) const;

signals:
    void rowDoubleClicked(int row);
    void contextMenuRequested(const QPoint& globalPos, int row);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct RowState {
        std::uint8_t ticked = 0;
        std::uint8_t selected = 0;
        std::uint8_t hovered = 0;
    };
    struct Column {
        QString caption;
        int width = 0;
    };

    void ApplyRowCount(int n);
    void UpdateScrollBars();
    void PlaceHeader();
    void FitLastColumn();
    void RedrawRow(int row);
    // Sets a row's selection, its tick with it, and redraws the row when either changed;
    // returns the change of the ticked count.
    int SetRowSelected(int row, bool selected);
    void AdjustTickedCount(int delta);
    void SelectOnly(int row);
    void SelectRange(int anchor, int row);
    void NotifyParent();
    void DrawRow(QPainter& p, int row, int y, int xOffset);

    CYHeaderCtrl* m_header;
    std::vector<RowState> m_rows;
    QVector<Column> m_columns;
    TextProvider m_provider;
    int m_rowCount = 0;
    int m_capacity = 0;
    mutable std::mutex m_tickLock;
    int m_tickedCount = 0;
    int m_anchorRow = -1;
    int m_hoverRow = -1;
    int m_lastDragRow = 0;
    bool m_buttonDown = false;
    bool m_allTicked = false;
    bool m_lastColumnFills = false;
    QColor m_background{252, 252, 252};
    QFont m_font;
    QImage m_tickedBox;
    QImage m_emptyBox;
};
