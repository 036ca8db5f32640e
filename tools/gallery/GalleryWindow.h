#pragma once

#include "CYUiEntity.h"
#include "CZelkMenu.h"

#include <QStringList>

class CYButton;
class CYListCtrl;
class CUgListCtrl;
class CScrollLink;
class CHyperLink;
class xedit;
class QLabel;

// Shows every skinned control on one skinned dialog.
class GalleryWindow : public CYUiEntity {
    Q_OBJECT
public:
    explicit GalleryWindow(QWidget* parent = nullptr);

    CYListCtrl* ResultList() const { return m_list; }
    CUgListCtrl* WordList() const { return m_words; }
    CZelkMenu& Menu() { return m_menu; }
    CYButton* MenuButton() const { return m_menuButton; }
    void OpenMenu();

protected:
    void LoadSkinImages() override;
    void PaintContent(QPainter& painter) override;
    bool event(QEvent* event) override;

private:
    QString RowText(int row, int column) const;

    QImage m_bar;
    QImage m_bg;
    CYButton* m_close;
    CYButton* m_copy;
    CYButton* m_export;
    CYButton* m_start;
    CYButton* m_import;
    CYButton* m_insert;
    CYButton* m_disabled;
    CYButton* m_toggle;
    CYButton* m_menuButton;
    CYListCtrl* m_list;
    CUgListCtrl* m_words;
    xedit* m_keywords;
    xedit* m_slot;
    CScrollLink* m_banner;
    CHyperLink* m_link;
    QLabel* m_status;
    CZelkMenu m_menu;
    QStringList m_keywordsSample;
    int m_tickedText = 0;
};
