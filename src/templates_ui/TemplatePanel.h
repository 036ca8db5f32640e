#pragma once

#include "CYUiEntity.h"

#include <QFont>
#include <QStringList>

class CYListCtrl;
class TemplateStore;

// One template group shown as a tick-box list inside the main window. The panel shows the
// group's strings as the store holds them and hands the ticked ones to an expansion run; it
// parses and writes no template syntax itself.
class TemplatePanel : public CYUiEntity {
    Q_OBJECT
public:
    enum class Group { Ask, Normal, Custom };

    // Column caption of every panel; the header's box in front of it ticks all rows.
    static inline const QString kColumnCaption = QStringLiteral("全选");
    static constexpr int kColumnMargin = 18;
    static constexpr int kTextMargin = 30;

    TemplatePanel(TemplateStore& store, Group group, int listId, int reloadMessage,
                  int initialColumnWidth, QWidget* parent);
    ~TemplatePanel() override;

    Group GroupOf() const { return m_group; }
    CYListCtrl* List() const { return m_list; }
    int ColumnWidth() const { return m_columnWidth; }

    // Rebuilds the rows from the group's list; every tick is lost.
    void Reload();
    // Appends the ticked rows' texts, in row order, to target.
    void CollectTicked(QStringList& target) const;

    // Rows show, and hand over, at most this many characters of a template.
    static QString RowTextOf(const QString& templateText);

signals:
    // A template was ticked or unticked (also by the tick-all box or a reload).
    void ticksChanged();

public slots:
    // Enter and Esc reach a panel as its dialog's accept and reject: a panel never closes.
    void accept() override {}
    void reject() override {}

protected:
    const QStringList& Templates() const;
    TemplateStore& Store() const { return m_store; }

    void LayoutControls() override;
    bool event(QEvent* event) override;

    // Widens the column for a template; with an empty text, for every template of the group.
    void FitColumn(const QString& text);

private:
    void FitColumnTo(const QString& text);
    void ApplyColumnWidth();

    TemplateStore& m_store;
    Group m_group;
    int m_reloadMessage;
    CYListCtrl* m_list;
    QStringList m_rows;
    int m_columnWidth;
    QFont m_measureFont;
};
