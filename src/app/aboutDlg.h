#pragma once

#include "CYUiEntity.h"

class CYButton;

// The "关于我们" box: product name, the maker's notice and the program version.
class aboutDlg : public CYUiEntity {
    Q_OBJECT
public:
    static constexpr int kCloseId = 1033;
    static inline const QString kTitle = QStringLiteral("关于Quorvane");
    static inline const QString kProduct = QStringLiteral("Quorvane软件");
    static inline const QString kNotice = QStringLiteral("版权所有 © 2026 Morvik，保留所有权利。");

    explicit aboutDlg(QWidget* parent = nullptr);

    static QString VersionLine();

protected:
    void LoadSkinImages() override;
    void PaintContent(QPainter& painter) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CYButton* m_close;
};
