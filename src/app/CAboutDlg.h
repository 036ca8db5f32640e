#pragma once

#include "CYUiEntity.h"

class CYButton;

// The small about box of the window menu's "关于 quorvane_helper" item: a plain skinned box
// with no text of its own, only the caption band and a close button.
class CAboutDlg : public CYUiEntity {
    Q_OBJECT
public:
    static constexpr int kCloseId = 1000;
    // 170 x 62 dialog units in the dialog font.
    static constexpr int kWidth = 255;
    static constexpr int kHeight = 93;

    explicit CAboutDlg(QWidget* parent = nullptr);

protected:
    void LoadSkinImages() override;

private:
    CYButton* m_close;
};
