#include "SkinPreviewDialog.h"

#include "CHyperLink.h"
#include "CYButton.h"
#include "SkinImage.h"

#include <QPainter>

SkinPreviewDialog::SkinPreviewDialog(QWidget* parent)
    : CYUiEntity(parent)
    , m_close(new CYButton(this))
    , m_signIn(new CYButton(QStringLiteral("登 录"), this))
    , m_lost(new CHyperLink(QStringLiteral("忘记密码"), this))
    , m_register(new CHyperLink(QStringLiteral("注册账号"), this))
{
    for (CHyperLink* l : {m_lost, m_register})
        l->SetOpener([](const QString&) {});
    InitSkin(false, false);
}

void SkinPreviewDialog::LoadSkinImages()
{
    SetTitleAndSize(QString(), 350, 240);
    m_header = SkinImage::LoadNamed(QStringLiteral("top_bg_logo.png"));
    m_line = SkinImage::LoadNamed(QStringLiteral("line.png"));
    m_close->SetImage(SkinImage::PathOf(QStringLiteral("top_close.png")), 4);
    m_close->MoveTo(WindowRect().width() - m_close->SliceWidth() - 1, 1);
    m_signIn->SetImage(SkinImage::PathOf(QStringLiteral("mvk_login_button2.png")), 4, false, true);
    m_signIn->SetCaptionStyle(Qt::white, true, 16, Qt::white);
    m_signIn->MoveTo(87, 176);
    m_lost->move(60, 150);
    m_register->move(230, 150);
    m_lost->SetAddress(QStringLiteral("http://127.0.0.1/index.php?act=lostpassword"));
    m_register->SetAddress(QStringLiteral("http://127.0.0.1/index.php?act=register&fromid="));
    m_close->raise();
}

void SkinPreviewDialog::PaintContent(QPainter& p)
{
    const int w = WindowRect().width();
    DrawImagePart(m_header, 1, 1, w - 2, 110, 0, 0, m_header.width(), 110);
    p.setFont(m_labelFont);
    p.setPen(Qt::white);
    p.drawText(QRect(40, 8, 200, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("登录Morvik账号"));
    p.setFont(m_headingFont);
    p.drawText(QRect(0, 40, w, 50), Qt::AlignCenter, QStringLiteral("Quorvane"));
    DrawImagePart(m_line, 30, 140, w - 60, 1, 0, 0, m_line.width(), 1);
    DrawTextAt(QStringLiteral("账号"), 40, 120, QColor(76, 111, 160), 13, false);
}
