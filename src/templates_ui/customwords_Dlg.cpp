#include "customwords_Dlg.h"

#include "AppMessageBox.h"
#include "CCommandEvent.h"
#include "CYListCtrl.h"
#include "TemplateStore.h"

customwords_Dlg::customwords_Dlg(TemplateStore& store, QString configFolder, QWidget* parent)
    : TemplatePanel(store, Group::Custom, kListId, kReloadMessage, 320, parent)
    , m_configFolder(std::move(configFolder))
{
    m_menu.SetItemHeight(kMenuItemHeight);
    m_menu.AppendItem(kDeleteItem, kDeleteCommand);
    connect(List(), &CYListCtrl::contextMenuRequested, this,
            [this](const QPoint& globalPos, int) { ShowMenu(globalPos); });
}

void customwords_Dlg::ShowMenu(const QPoint& globalPos)
{
    // The menu acts on the ticked rows; it is offered once a row has been selected.
    if (List()->AnchorRow() < 0)
        return;
    m_menu.TrackPopup(globalPos, this);
}

bool customwords_Dlg::DeleteTicked()
{
    QStringList doomed;
    const QStringList& custom = Templates();
    for (int row : List()->TickedRows()) {
        if (row < custom.size())
            doomed.append(custom[row]);
    }
    QStringList kept = custom;
    for (const QString& t : doomed)
        kept.removeOne(t); // the first equal entry, as a hand-edited file may repeat one
    Store().SetCustomTemplates(kept);
    Reload();
    const bool saved = TemplateStore::SaveList(m_configFolder, TemplateStore::kCustomFile,
                                               TemplateStore::kCustomSection, kept);
    emit customTemplatesChanged();
    return saved;
}

bool customwords_Dlg::event(QEvent* event)
{
    if (event->type() == CCommandEvent::kType &&
        static_cast<CCommandEvent*>(event)->CommandId() == kDeleteCommand) {
        if (!DeleteTicked())
            AppMessageBox::Show(this, kNotSavedMessage, kNotSavedTitle, QMessageBox::Ok,
                                QMessageBox::Warning);
        return true;
    }
    return TemplatePanel::event(event);
}
