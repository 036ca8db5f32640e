#include "structure_Dlg.h"

#include "AppMessageBox.h"
#include "CYButton.h"
#include "SkinImage.h"
#include "SkinnedComboBox.h"
#include "SkinnedInputs.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

using Grouping = StructureOptions::Grouping;

namespace {

constexpr int kLeft = 30;
constexpr int kTop = 50;
constexpr int kRowStep = 36;
constexpr int kRowHeight = 26;
constexpr int kGap = 10;       // between a label and its box
constexpr int kColumnGap = 24; // between a box and the next label on its row
constexpr int kShortBox = 110; // a choice or a number

// The rows of the dialog: the label of the first box and, where a row has two, of the second.
struct Row {
    const char16_t* label;
    int box;
    const char16_t* secondLabel;
    int secondBox;
};
const Row kRows[] = {
    {u"导出格式", structure_Dlg::IDC_LAYOUT, nullptr, 0},
    {u"推广计划", structure_Dlg::IDC_PLAN_BY, u"计划名称", structure_Dlg::IDC_PLAN_NAME},
    {u"推广单元", structure_Dlg::IDC_UNIT_BY, u"单元名称", structure_Dlg::IDC_UNIT_NAME},
    {u"每单元关键词数", structure_Dlg::IDC_UNIT_SIZE, nullptr, 0},
    {u"匹配模式", structure_Dlg::IDC_MATCH, u"状态", structure_Dlg::IDC_STATUS},
    {u"出价", structure_Dlg::IDC_BID, u"日预算", structure_Dlg::IDC_BUDGET},
    {u"访问URL", structure_Dlg::IDC_URL, nullptr, 0},
    {u"移动访问URL", structure_Dlg::IDC_MOBILE_URL, nullptr, 0},
};

} // namespace

structure_Dlg::structure_Dlg(const StructureOptions& options, QWidget* parent)
    : CYUiEntity(parent)
    , m_close(new CYButton(this))
    , m_ok(new CYButton(QStringLiteral("确定"), this))
    , m_cancel(new CYButton(QStringLiteral("取消"), this))
{
    SetControlId(m_ok, IDC_OK);
    SetControlId(m_cancel, IDC_CANCEL);
    SetControlId(m_close, IDC_CLOSE);
    for (const Row& row : kRows) {
        for (const char16_t* text : {row.label, row.secondLabel}) {
            if (!text)
                continue;
            auto* label = new QLabel(QString::fromUtf16(text), this);
            SkinnedInputs::Style(label, 13);
            m_labels.append(label);
        }
    }
    // Boxes in reading order, so that Tab walks the rows.
    m_layout = MakeChoice(IDC_LAYOUT, StructureOptions::LayoutLabels(), int(options.layout));
    m_planBy = MakeChoice(IDC_PLAN_BY, StructureOptions::GroupingLabels(), int(options.planBy));
    m_planName = MakeEdit(IDC_PLAN_NAME, options.planName, QString());
    m_unitBy = MakeChoice(IDC_UNIT_BY, StructureOptions::GroupingLabels(), int(options.unitBy));
    m_unitName = MakeEdit(IDC_UNIT_NAME, options.unitName, QString());
    m_unitSize = MakeEdit(IDC_UNIT_SIZE, options.unitSize, QStringLiteral("不限"));
    m_match = MakeChoice(IDC_MATCH, StructureOptions::MatchLabels(), int(options.match));
    m_status = MakeChoice(IDC_STATUS, StructureOptions::StatusLabels(), options.paused ? 1 : 0);
    m_bid = MakeEdit(IDC_BID, options.bid, QStringLiteral("可不填"));
    m_budget = MakeEdit(IDC_BUDGET, options.budget, QStringLiteral("微软广告必填"));
    m_url = MakeEdit(IDC_URL, options.url, QStringLiteral("可不填，以 http:// 或 https:// 开头"));
    m_mobileUrl = MakeEdit(IDC_MOBILE_URL, options.mobileUrl, QStringLiteral("可不填"));
    ShowNameBoxes();

    InitSkin(false, false);

    connect(m_planBy, &QComboBox::currentIndexChanged, this, &structure_Dlg::ShowNameBoxes);
    connect(m_unitBy, &QComboBox::currentIndexChanged, this, &structure_Dlg::ShowNameBoxes);
    connect(m_ok, &CYButton::clicked, this, &structure_Dlg::OnOk);
    connect(m_cancel, &CYButton::clicked, this, &structure_Dlg::reject);
    connect(m_close, &CYButton::clicked, this, &structure_Dlg::reject);
}

QLineEdit* structure_Dlg::MakeEdit(int id, const QString& text, const QString& hint)
{
    auto* edit = new QLineEdit(text, this);
    SetControlId(edit, id);
    SkinnedInputs::Style(edit);
    edit->setPlaceholderText(hint);
    edit->setCursorPosition(0); // a long address shows its start
    return edit;
}

QComboBox* structure_Dlg::MakeChoice(int id, const QStringList& items, int current)
{
    auto* box = new SkinnedComboBox(this);
    SetControlId(box, id);
    box->addItems(items);
    box->setCurrentIndex(current);
    return box;
}

void structure_Dlg::ShowNameBoxes()
{
    // A name is asked for only where it is not taken from the phrases.
    m_planName->setEnabled(m_planBy->currentIndex() == int(Grouping::None));
    m_unitName->setEnabled(m_unitBy->currentIndex() == int(Grouping::None));
}

StructureOptions structure_Dlg::Options() const
{
    StructureOptions o;
    o.layout = StructureOptions::Layout(m_layout->currentIndex());
    o.planBy = Grouping(m_planBy->currentIndex());
    o.planName = m_planName->text();
    o.unitBy = Grouping(m_unitBy->currentIndex());
    o.unitName = m_unitName->text();
    o.unitSize = m_unitSize->text();
    o.match = StructureOptions::Match(m_match->currentIndex());
    o.paused = m_status->currentIndex() == 1;
    o.bid = m_bid->text();
    o.budget = m_budget->text();
    o.url = m_url->text();
    o.mobileUrl = m_mobileUrl->text();
    o.Tidy();
    return o;
}

void structure_Dlg::OnOk()
{
    const StructureOptions::Problem problem = Options().Check();
    if (!problem) {
        accept();
        return;
    }
    AppMessageBox::Show(this, problem.message, QString(), QMessageBox::Ok, QMessageBox::Warning);
    const QList<std::pair<StructureOptions::Field, QWidget*>> boxes{
        {StructureOptions::Field::PlanName, m_planName},
        {StructureOptions::Field::UnitName, m_unitName},
        {StructureOptions::Field::UnitSize, m_unitSize},
        {StructureOptions::Field::Bid, m_bid},
        {StructureOptions::Field::Url, m_url},
        {StructureOptions::Field::MobileUrl, m_mobileUrl},
        {StructureOptions::Field::Budget, m_budget}};
    for (const auto& [field, box] : boxes) {
        if (field == problem.field)
            box->setFocus();
    }
}

void structure_Dlg::LoadSkinImages()
{
    SetTitleAndSize(QString(), kWidth, kHeight);
    setWindowTitle(kCaption);
    const int w = WindowRect().width();
    const int h = WindowRect().height();
    m_close->SetImage(SkinImage::PathOf(QStringLiteral("top_close.png")), 4);
    m_close->MoveTo(w - m_close->SliceWidth() - 1, 1);
    for (CYButton* button : {m_ok, m_cancel}) {
        button->SetImage(SkinImage::PathOf(QStringLiteral("btn_tongyong.png")), 4, false, true);
        button->SetCaptionStyle(Qt::white, false, 14, Qt::white);
    }
    const int buttons = m_ok->SliceWidth() + 30 + m_cancel->SliceWidth();
    const int okRight = m_ok->MoveToGetRight((w - buttons) / 2, h - 57);
    m_cancel->MoveTo(okRight + 30, h - 57);
    m_line = SkinImage::LoadNamed(QStringLiteral("line.png"));

    const auto widthOf = [](const QLabel* label) {
        return label->fontMetrics().horizontalAdvance(label->text()) + 2;
    };
    // Labels take their measured width: each column as wide as its widest label.
    int firstColumn = 0, secondColumn = 0;
    qsizetype at = 0;
    for (const Row& row : kRows) {
        firstColumn = std::max(firstColumn, widthOf(m_labels[at++]));
        if (row.secondLabel)
            secondColumn = std::max(secondColumn, widthOf(m_labels[at++]));
    }
    const int boxLeft = kLeft + firstColumn + kGap;
    const int right = w - kLeft;
    at = 0;
    for (int r = 0; r < int(std::size(kRows)); ++r) {
        const Row& row = kRows[r];
        const int y = kTop + r * kRowStep;
        QLabel* label = m_labels[at++];
        label->setGeometry(kLeft, y, firstColumn, kRowHeight);
        const bool wide = !row.secondLabel && row.box != IDC_UNIT_SIZE && row.box != IDC_LAYOUT;
        const int boxWidth = wide ? right - boxLeft : kShortBox + (row.box == IDC_LAYOUT ? 40 : 0);
        const int boxRight = MoveChildGetEdge(row.box, boxLeft, y, boxWidth, kRowHeight, 1);
        if (!row.secondLabel)
            continue;
        QLabel* second = m_labels[at++];
        const int secondLeft = boxRight + kColumnGap;
        second->setGeometry(secondLeft, y, secondColumn, kRowHeight);
        const int secondBox = secondLeft + secondColumn + kGap;
        MoveChild(row.secondBox, secondBox, y, right - secondBox, kRowHeight);
    }
    m_close->raise();
}

void structure_Dlg::PaintContent(QPainter& painter)
{
    const int w = WindowRect().width();
    const int h = WindowRect().height();
    painter.setFont(m_labelFont);
    painter.setPen(Qt::white);
    painter.drawText(QRect(40, 10, w - 80, 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     kCaption);
    DrawImagePart(m_line, kLeft, h - 72, w - 2 * kLeft, 1, 0, 0, m_line.width(), 1);
}

void structure_Dlg::ReleaseSkinImages()
{
    m_line = QImage();
}

void structure_Dlg::keyPressEvent(QKeyEvent* event)
{
    // Enter in a box must not end the dialog past the checks, and Esc never closes it.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    CYUiEntity::keyPressEvent(event);
}
