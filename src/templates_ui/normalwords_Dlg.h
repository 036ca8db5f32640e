#pragma once

#include "TemplatePanel.h"

// The 常规词模板 panel of the main window: a read-only view of its group.
class normalwords_Dlg : public TemplatePanel {
    Q_OBJECT
public:
    static constexpr int kListId = 1047;
    static constexpr int kReloadMessage = 3026;

    explicit normalwords_Dlg(TemplateStore& store, QWidget* parent = nullptr)
        : TemplatePanel(store, Group::Normal, kListId, kReloadMessage, 300, parent)
    {
    }
};
