#pragma once

#include <QLineEdit>

// In-place editor of a CUgListCtrl: tells its list that the edit is finished when Enter is
// typed (before the key is handled) and when it loses the keyboard focus (after).
class CListEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kControlId = 1001;

    explicit CListEdit(QWidget* list, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QWidget* m_list;
};
