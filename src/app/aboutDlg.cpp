#include "aboutDlg.h"

#include "CYButton.h"
#include "ProductInfo.h"
#include "ProgramIcon.h"
#include "SkinImage.h"

#include <QKeyEvent>
#include <QPainter>

aboutDlg::aboutDlg(QWidget* parent)
    : CYUiEntity(parent)
    , m_close(new CYButton(this))
{
    SetControlId(m_close, kCloseId);
    setWindowIcon(ProgramIcon());
    connect(m_close, &CYButton::clicked, this, &aboutDlg::reject);
    InitSkin(false, false);
}

QString aboutDlg::VersionLine()
{
    return QStringLiteral("版本： %1").arg(QString::fromUtf8(ProductInfo::kVersion));
}

void aboutDlg::LoadSkinImages()
{
    SetTitleAndSize(QString(), 400, 200);
    setWindowTitle(kTitle);
    m_close->SetImage(SkinImage::PathOf(QStringLiteral("top_close.png")), 4);
    m_close->MoveTo(WindowRect().width() - m_close->SliceWidth() - 1, 1);
    m_close->SetTooltip(QStringLiteral("关闭"));
}

void aboutDlg::PaintContent(QPainter& p)
{
    p.setFont(m_labelFont);
    p.setPen(Qt::white);
    p.drawText(QRect(40, 10, 300, 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, kTitle);
    p.setFont(m_smallFont);
    p.setPen(Qt::black);
    const auto line = [&p](int y, const QString& text) {
        p.drawText(QRect(65, y, 330, 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    };
    line(50, kProduct);
    line(90, kNotice);
    line(130, VersionLine());
}

void aboutDlg::keyPressEvent(QKeyEvent* event)
{
    // None of Esc, Enter or Space ends the box: only its close button does.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        return;
    default:
        CYUiEntity::keyPressEvent(event);
    }
}
