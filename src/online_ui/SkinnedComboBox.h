#pragma once

#include <QComboBox>

// A combo box in the look of the skinned windows: the light grey frame of the hint edit, white
// ground, 宋体, and a drawn chevron on its drop-down part.
class SkinnedComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kDropDownWidth = 20;

    explicit SkinnedComboBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
