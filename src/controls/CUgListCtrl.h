#pragma once

#include <QFont>
#include <QSet>
#include <QTableWidget>
#include <functional>

class CListEdit;

// Word list whose cells are edited in place. Placeholder rows read "双击自定义" and open the
// editor on a double click; a finished edit is trimmed, refused when it duplicates another row
// and cut to 29 characters; column 0 widens to fit the longest word.
class CUgListCtrl : public QTableWidget {
    Q_OBJECT
public:
    using MessageSink = std::function<void(const QString& text, const QString& title)>;

    static constexpr int kRowHeight = 18;
    static constexpr int kMaxWordLength = 29;
    static constexpr int kMinColumnWidth = 192;
    static constexpr int kFitMargin = 30;
    static inline const QString kPlaceholder = QStringLiteral("双击自定义");
    static inline const QString kDuplicateMessage = QStringLiteral("该词已存在！");
    static inline const QString kTooLongMessage =
        QStringLiteral("您输入的词语过长，不能继续添加，文字个数不能超过30");
    static inline const QString kTooLongTitle = QStringLiteral("Quorvane");

    explicit CUgListCtrl(QWidget* parent = nullptr);
    ~CUgListCtrl() override;

    void AddColumn(const QString& caption, int width, Qt::Alignment align = Qt::AlignLeft);
    int InsertItem(int row, const QString& text);
    void SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    int GetItemCount() const { return rowCount(); }
    void DeleteItem(int row);
    void DeleteAllItems();

    void SetEditableColumns(const QSet<int>& columns);
    void BeginEditRow(int row);
    void BeginEdit();
    void EndEdit();

    int EditRow() const { return m_editRow; }
    int EditColumn() const { return m_editColumn; }
    bool IsEditing() const;
    CListEdit* Editor() const { return m_editor; }
    int FittedColumnWidth() const { return m_columnWidth; }
    QFont TextFont() const { return m_textFont; }

    // Where the two refusal messages go; message boxes unless replaced.
    void SetMessageSink(MessageSink sink);

protected:
    bool event(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class RowDelegate;

    void PlaceEditor();
    void ShowMessage(const QString& text, const QString& title);

    CListEdit* m_editor;
    QSet<int> m_editableColumns;
    int m_editRow = -1;
    int m_editColumn = -1;
    int m_columnWidth = kMinColumnWidth;
    QFont m_textFont;
    MessageSink m_sink;
    bool m_ending = false;
};
