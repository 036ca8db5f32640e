#include "GalleryWindow.h"

#include "CCommandEvent.h"
#include "CHyperLink.h"
#include "CScrollLink.h"
#include "CUgListCtrl.h"
#include "CYButton.h"
#include "CYListCtrl.h"
#include "ControlMessages.h"
#include "SkinImage.h"
#include "UiFont.h"
#include "xedit.h"

#include <QCursor>
#include <QLabel>
#include <QPainter>

namespace {
constexpr int kRows = 350500;
}

GalleryWindow::GalleryWindow(QWidget* parent)
    : CYUiEntity(parent)
    , m_close(new CYButton(this))
    , m_copy(new CYButton(QStringLiteral("复制选中词"), this))
    , m_export(new CYButton(QStringLiteral("导出选中词"), this))
    , m_start(new CYButton(QStringLiteral("开始拓词"), this))
    , m_import(new CYButton(QStringLiteral("导入"), this))
    , m_insert(new CYButton(QStringLiteral("新增模板"), this))
    , m_disabled(new CYButton(QStringLiteral("清除全部"), this))
    , m_toggle(new CYButton(QStringLiteral("收缩"), this))
    , m_menuButton(new CYButton(QStringLiteral("右键菜单"), this))
    , m_list(new CYListCtrl(this))
    , m_words(new CUgListCtrl(this))
    , m_keywords(new xedit(this))
    , m_slot(new xedit(this))
    , m_banner(new CScrollLink(this))
    , m_link(new CHyperLink(QStringLiteral("忘记密码？"), this))
    , m_status(new QLabel(this))
{
    m_keywordsSample = {QStringLiteral("手机"), QStringLiteral("笔记本电脑"),
                        QStringLiteral("装修公司"), QStringLiteral("英语培训")};

    m_list->AddColumn(QStringLiteral("序号"), 80);
    m_list->AddColumn(QStringLiteral("拓词列表"), 330);
    m_list->Initialise();
    m_list->SetTextProvider([this](int row, int column) { return RowText(row, column); });
    m_list->SetRowCount(kRows);
    m_list->TickAll();

    m_words->AddColumn(QStringLiteral("问词"), 192);
    m_words->SetEditableColumns({0});
    for (const QString& w :
         {QStringLiteral("怎么样"), QStringLiteral("哪家好"), QStringLiteral("多少钱"),
          QStringLiteral("价格"), CUgListCtrl::kPlaceholder, CUgListCtrl::kPlaceholder})
        m_words->InsertItem(m_words->GetItemCount(), w);

    const QString hint = QStringLiteral("请输入关键词，每行一个，建议不超过500行，按回车键换行");
    m_keywords->SetMultiLine(true);
    m_keywords->SetVerticalCentring(false);
    m_keywords->SetHint(hint);
    m_keywords->SetText(hint);
    m_keywords->setFont(UiFont::Make(UiFont::Face::YaHei, 20, 100));
    m_slot->SetText(QStringLiteral("主词+怎么样"));

    m_banner->AddEntry(QStringLiteral("Morvik智能竞价软件-360版 火热促销中！"),
                       QStringLiteral("127.0.0.1"));
    m_banner->AddEntry(QStringLiteral("Morvik智能竞价软件-百度版 火热促销中！"),
                       QStringLiteral("127.0.0.1"));
    m_link->SetAddress(QStringLiteral("http://127.0.0.1/index.php?act=lostpassword"));
    m_link->SetOpener([](const QString&) {});
    m_banner->SetOpener([](const QString&) {});

    m_menu.Reset();
    m_menu.AppendItem(QStringLiteral("复制选中词"), 2001);
    m_menu.AppendItem(QStringLiteral("导出选中词"), 2002);
    m_menu.AppendItem(QString(), 0, 0, CZelkMenu::Separator);
    m_menu.AppendItem(QStringLiteral("清除选中"), 2003, 0, CZelkMenu::Grayed);
    m_menu.AppendItem(QStringLiteral("选中删除"), 2004);
    CZelkMenu::SetColor(0, QColor(37, 130, 200));
    CZelkMenu::SetColor(1, Qt::white);

    connect(m_close, &CYButton::clicked, this, &GalleryWindow::reject);
    connect(m_menuButton, &CYButton::clicked, this, &GalleryWindow::OpenMenu);
    connect(m_list, &CYListCtrl::contextMenuRequested, this,
            [this](const QPoint& at, int) { m_menu.TrackPopup(at, this); });
    InitSkin(false, false);
}

QString GalleryWindow::RowText(int row, int column) const
{
    if (column == 0)
        return QString::number(row + 1);
    if (row % 7 == 3)
        return QStringLiteral("江苏省南京市") + m_keywordsSample[row % 4] +
               QStringLiteral("哪家强哪个品牌好口碑最好的是哪一家价格多少钱一个月");
    static const char* const kTails[] = {"", "怎么样", "哪家好", "多少钱", "价格"};
    return m_keywordsSample[(row / 5) % 4] + QString::fromUtf8(kTails[row % 5]);
}

void GalleryWindow::LoadSkinImages()
{
    SetTitleAndSize(QStringLiteral("控件一览"), 980, 660);
    m_bar = SkinImage::Load(SkinImage::PathOf(QStringLiteral("liuc_bar.png")));
    m_bg = SkinImage::Load(SkinImage::PathOf(QStringLiteral("bg.png")));
    const int w = WindowRect().width();

    m_close->SetImage(SkinImage::Folder() + QStringLiteral("/top_close.png"), 4);
    m_close->MoveTo(w - m_close->SliceWidth() - 1, 1);
    m_close->SetTooltip(QStringLiteral("关闭"));

    const QString tongyong = SkinImage::Folder() + QStringLiteral("\\btn_tongyong.png");
    int x = 20;
    for (CYButton* b : {m_copy, m_export, m_disabled, m_menuButton}) {
        b->SetImage(tongyong, 4, false, true);
        b->SetCaptionStyle(Qt::white, false, 14, Qt::white);
        x = b->MoveToGetRight(x, 50) + 12;
    }
    m_disabled->setEnabled(false);
    m_start->SetImage(SkinImage::PathOf(QStringLiteral("btn_KSTC.png")), 4, false, true);
    m_start->SetCaptionStyle(Qt::white, true, 16, QColor(230, 240, 255));
    x = m_start->MoveToGetRight(x, 47) + 12;
    m_import->SetImage(SkinImage::PathOf(QStringLiteral("btn_import.png")), 4, false, true);
    m_import->SetCaptionStyle(Qt::white, false, 14, Qt::white);
    x = m_import->MoveToGetRight(x, 50) + 12;
    m_insert->SetImage(SkinImage::PathOf(QStringLiteral("btn_insert.png")), 4, false, true);
    m_insert->SetCaptionStyle(Qt::white, false, 14, Qt::white);
    x = m_insert->MoveToGetRight(x, 51) + 12;
    m_toggle->SetImage(SkinImage::PathOf(QStringLiteral("btn_ask_shensuo1.png")), 3, false, true);
    m_toggle->SetCaptionStyle(QColor(37, 130, 200), false, 12, QColor(37, 130, 200));
    m_toggle->SetTooltip(QStringLiteral("收缩"));
    m_toggle->MoveTo(x, 54);

    m_list->setGeometry(20, 100, 460, 380);
    m_words->setGeometry(500, 130, 220, 170);
    m_slot->setGeometry(740, 130, 220, 30);
    m_keywords->setGeometry(740, 180, 220, 120);
    m_banner->setGeometry(20, 590, 560, 36);
    m_link->move(600, 596);
    m_link->ResizeToFit();
    m_status->setGeometry(500, 320, 460, 24);
    m_status->setFont(m_bodyFont);
    m_banner->Start(1);
}

void GalleryWindow::OpenMenu()
{
    m_menu.TrackPopup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())), this);
}

bool GalleryWindow::event(QEvent* e)
{
    if (e->type() == ControlMessages::TypeOf(ControlMessages::WM_LIST_CHECK_CHANGED)) {
        update();
        return true;
    }
    if (e->type() == CCommandEvent::kType) {
        m_status->setText(
            QStringLiteral("菜单命令：%1").arg(static_cast<CCommandEvent*>(e)->CommandId()));
        return true;
    }
    return CYUiEntity::event(e);
}

void GalleryWindow::PaintContent(QPainter& p)
{
    const int w = WindowRect().width();
    // Caption strips above the word list and the edit boxes.
    DrawImagePart(m_bg, 500, 100, 220, 28, 2, 1, 1, 1);
    DrawImagePart(m_bg, 740, 100, 220, 28, 2, 1, 1, 1);
    p.setFont(m_labelFont);
    p.setPen(QColor(76, 111, 160));
    p.drawText(508, 119, QStringLiteral("问词列表（双击自定义）"));
    p.drawText(748, 119, QStringLiteral("词槽与关键词框"));

    DrawTextAt(QStringLiteral("已选 %1/%2").arg(m_list->TickedCount()).arg(m_list->RowCount()), 20,
               490, QColor(37, 130, 200), 14, false);

    // Download progress bar at 62 %.
    const int y = 380, x0 = 500;
    const int h = m_bar.height();
    DrawTextAt(QStringLiteral("正在下载升级包 . . ."), x0, 355, Qt::black, 14, false);
    DrawImagePart(m_bar, x0, y, 4, h, 0, 0, 4, h);
    for (int i = 0; i < 440; ++i)
        DrawImagePart(m_bar, x0 + 4 + i, y, 1, h, 5, 0, 1, h);
    DrawImagePart(m_bar, x0 + 444, y, 4, h, 16, 0, 4, h);
    DrawImagePart(m_bar, x0 + 3, y + 1, 4, h - 1, 20, 1, 4, h - 1);
    for (int i = 0; i < 62 * 44 / 10; ++i)
        DrawImagePart(m_bar, x0 + 7 + i, y + 1, 4, h - 2, 28, 1, 4, h - 2);
    DrawTextAt(QStringLiteral("12.40MB/20.00MB  356.20KB/S"), x0, 402, Qt::black, 14, true);

    p.setFont(m_headingFont);
    p.setPen(QColor(37, 130, 200));
    p.drawText(QRect(500, 440, w - 520, 40), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("长尾关键词拓展"));
    p.setFont(m_smallFont);
    p.setPen(Qt::black);
    p.drawText(500, 500, QStringLiteral("Quorvane软件  版本： 1.0.2.0"));
}
