#pragma once

#include "CYUiEntity.h"

class CYButton;
class CHyperLink;

// A small fixed dialog laid out like the sign-in window, to judge the skin images together.
class SkinPreviewDialog : public CYUiEntity {
    Q_OBJECT
public:
    explicit SkinPreviewDialog(QWidget* parent = nullptr);

protected:
    void LoadSkinImages() override;
    void PaintContent(QPainter& painter) override;

private:
    QImage m_header;
    QImage m_line;
    CYButton* m_close;
    CYButton* m_signIn;
    CHyperLink* m_lost;
    CHyperLink* m_register;
};
