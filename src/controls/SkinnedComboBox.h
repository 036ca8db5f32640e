#pragma once

#include <QComboBox>

// A combo box in the look of the skinned windows: the light grey frame of the hint edit, white
// ground, 宋体, and the skin's drop-down arrow.
class SkinnedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit SkinnedComboBox(QWidget* parent = nullptr);
};
