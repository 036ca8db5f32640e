#include "TemplatePanel.h"

#include "CYListCtrl.h"
#include "ControlMessages.h"
#include "ResultList.h"
#include "TemplateStore.h"
#include "TextRules.h"
#include "UiFont.h"

#include <QFontMetrics>

TemplatePanel::TemplatePanel(TemplateStore& store, Group group, int listId, int reloadMessage,
                             int initialColumnWidth, QWidget* parent)
    : CYUiEntity(parent)
    , m_store(store)
    , m_group(group)
    , m_reloadMessage(reloadMessage)
    , m_list(new CYListCtrl(this))
    , m_columnWidth(initialColumnWidth)
    , m_measureFont(UiFont::MakeForLineHeight(UiFont::Face::YaHei, 18, 100))
{
    SetControlId(m_list, listId);
    m_list->AddColumn(kColumnCaption, initialColumnWidth);
    m_list->Initialise();
    m_list->SetTextProvider([this](int row, int column) {
        return column == 0 && row >= 0 && row < m_rows.size() ? m_rows[row] : QString();
    });
    InitSkin(false, true);
    Reload();
}

TemplatePanel::~TemplatePanel() = default;

const QStringList& TemplatePanel::Templates() const
{
    switch (m_group) {
    case Group::Ask:
        return m_store.AskTemplates();
    case Group::Normal:
        return m_store.NormalTemplates();
    case Group::Custom:
        break;
    }
    return m_store.CustomTemplates();
}

QString TemplatePanel::RowTextOf(const QString& templateText)
{
    return ResultList::RowText(templateText).toString();
}

void TemplatePanel::Reload()
{
    m_columnWidth = width() - kColumnMargin;
    const QStringList& templates = Templates();
    if (templates.isEmpty()) {
        m_rows.clear();
        ApplyColumnWidth();
        m_list->SetRowCount(0);
        m_list->RedrawAll();
        return;
    }
    m_list->SetRowCount(0);
    m_rows.clear();
    m_rows.reserve(templates.size());
    for (const QString& t : templates) {
        FitColumnTo(t);
        m_rows.append(RowTextOf(t));
    }
    m_list->SetRowCount(int(m_rows.size()));
    m_list->RedrawAll();
    ControlMessages::Post(this, m_reloadMessage);
}

void TemplatePanel::CollectTicked(QStringList& target) const
{
    for (int row : m_list->TickedRows()) {
        if (row < m_rows.size())
            target.append(m_rows[row]);
    }
}

void TemplatePanel::FitColumnTo(const QString& text)
{
    m_columnWidth = std::max(m_columnWidth, width() - kColumnMargin);
    if (!text.isEmpty()) {
        const int textWidth = QFontMetrics(m_measureFont).horizontalAdvance(text);
        if (textWidth > m_columnWidth - kTextMargin)
            m_columnWidth = textWidth + kTextMargin;
    }
    ApplyColumnWidth();
}

void TemplatePanel::FitColumn(const QString& text)
{
    if (!text.isEmpty()) {
        FitColumnTo(text);
        return;
    }
    const QStringList& templates = Templates();
    if (templates.isEmpty()) {
        // An empty custom group still gets a column as wide as the panel; the built-in groups
        // keep theirs.
        if (m_group == Group::Custom)
            FitColumnTo(QString());
        return;
    }
    for (const QString& t : templates) {
        const QString trimmed = TextRules::Trim(t);
        if (!trimmed.isEmpty())
            FitColumnTo(trimmed);
    }
}

void TemplatePanel::ApplyColumnWidth()
{
    m_list->SetColumnWidth(0, m_columnWidth & 0xFFFF);
}

void TemplatePanel::LayoutControls()
{
    m_list->setGeometry(0, 0, width(), std::max(0, height() - 1));
    FitColumn(QString());
    m_list->RedrawAll();
}

bool TemplatePanel::event(QEvent* event)
{
    if (event->type() == ControlMessages::TypeOf(m_reloadMessage)) {
        m_list->SyncHeaderCheck();
        m_list->RedrawAll();
        emit ticksChanged();
        return true;
    }
    if (event->type() == ControlMessages::TypeOf(ControlMessages::WM_LIST_CHECK_CHANGED)) {
        emit ticksChanged();
        return true;
    }
    return CYUiEntity::event(event);
}
