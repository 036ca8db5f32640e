#include "CAboutDlg.h"

#include "CYButton.h"
#include "ProgramIcon.h"
#include "SkinImage.h"

CAboutDlg::CAboutDlg(QWidget* parent)
    : CYUiEntity(parent)
    , m_close(new CYButton(this))
{
    SetControlId(m_close, kCloseId);
    setWindowIcon(ProgramIcon());
    connect(m_close, &CYButton::clicked, this, &CAboutDlg::reject);
    InitSkin(false, false);
}

void CAboutDlg::LoadSkinImages()
{
    SetTitleAndSize(QString(), kWidth, kHeight);
    m_close->SetImage(SkinImage::PathOf(QStringLiteral("top_close.png")), 4);
    m_close->MoveTo(WindowRect().width() - m_close->SliceWidth() - 1, 1);
    m_close->SetTooltip(QStringLiteral("关闭"));
}
