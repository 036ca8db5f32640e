#pragma once

#include <QImage>
#include <QWidget>

class CYCheckBox;
class CYListCtrl;

// Header of the tick-box list: owner-painted captions over the strip of bitmap 149 and a
// tick-all box at (5, 5)-(18, 18) that asks the list to tick or untick every row.
class CYHeaderCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 25;
    static constexpr int kTickBoxId = 6024;

    explicit CYHeaderCtrl(CYListCtrl* list);

    void Initialise();
    bool IsChecked() const;
    void SetChecked(bool checked);
    CYCheckBox* TickBox() const { return m_box; }
    void RepaintBox();
    void SetScrollOffset(int x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    CYListCtrl* m_list;
    CYCheckBox* m_box;
    QImage m_strip;
    int m_scrollOffset = 0;
};
