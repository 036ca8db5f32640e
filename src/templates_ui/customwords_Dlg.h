#pragma once

#include "CZelkMenu.h"
#include "TemplatePanel.h"

#include <QString>

// The 自定义模板 panel: the user's own templates, of which the ticked ones can be deleted from
// the right-click menu. A delete rewrites custom_template.ini at once.
class customwords_Dlg : public TemplatePanel {
    Q_OBJECT
public:
    static constexpr int kListId = 1050;
    static constexpr int kReloadMessage = 3027;
    static constexpr int kDeleteCommand = 32800;
    static inline const QString kDeleteItem = QStringLiteral("选中删除");
    static constexpr int kMenuItemHeight = 20;
    static inline const QString kNotSavedTitle = QStringLiteral("保存失败");
    static inline const QString kNotSavedMessage =
        QStringLiteral("自定义模板（custom_template.ini）无法写入，删除未能保存，"
                       "重新启动后这些模板会再次出现。请检查配置文件夹是否可写。");

    customwords_Dlg(TemplateStore& store, QString configFolder, QWidget* parent = nullptr);

    // Removes the ticked templates from the custom list, reloads and saves the list. False when
    // the file could not be written (the list in memory has changed all the same).
    bool DeleteTicked();

    CZelkMenu& Menu() { return m_menu; }

signals:
    // The custom list changed: the main window refreshes its counters.
    void customTemplatesChanged();

protected:
    bool event(QEvent* event) override;

private:
    void ShowMenu(const QPoint& globalPos);

    QString m_configFolder;
    CZelkMenu m_menu;
};
