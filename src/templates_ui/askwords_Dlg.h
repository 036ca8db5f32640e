#pragma once

#include "TemplatePanel.h"

// The 问词模板 panel of the main window: a read-only view of its group.
class askwords_Dlg : public TemplatePanel {
    Q_OBJECT
public:
    static constexpr int kListId = 1046;
    static constexpr int kReloadMessage = 3025;

    explicit askwords_Dlg(TemplateStore& store, QWidget* parent = nullptr)
        : TemplatePanel(store, Group::Ask, kListId, kReloadMessage, 300, parent)
    {
    }
};
