#pragma once

#include "CYUiEntity.h"
#include "CZelkMenu.h"
#include "TemplateComposer.h"

#include <QImage>
#include <QPen>
#include <QStringList>

#include <array>

class CUgListCtrl;
class CYButton;
class CYListCtrl;
class TemplateStore;
class xedit;

// The new-template dialog: builds custom templates from eight word slots, keeps a working list
// of them, and edits the two word lists that feed the slots. Nothing reaches the files or the
// store before a save ("确定", or Yes to the question on closing).
class inserttemplate_Dlg : public CYUiEntity {
    Q_OBJECT
public:
    // Control ids, as the rest of the program and the tests address the controls.
    enum ControlId {
        kIdClose = 1000,
        kIdSlot1 = 1021,
        kIdSlot2 = 1022,
        kIdSlot3 = 1023,
        kIdSlot4 = 1024,
        kIdAddToList = 1026,
        kIdOk = 1035,
        kIdCancel = 1036,
        kIdAskList = 1039,
        kIdNormalList = 1040,
        kIdNewNormalWord = 1052,
        kIdTemplateList = 1057,
        kIdNewAskWord = 1064,
        kIdSlot5 = 1066,
        kIdSlot6 = 1067,
        kIdSlot7 = 1068,
        kIdSlot8 = 1069,
    };
    static constexpr std::array<int, TemplateComposer::kSlotCount> kSlotIds{
        kIdSlot1, kIdSlot2, kIdSlot3, kIdSlot4, kIdSlot5, kIdSlot6, kIdSlot7, kIdSlot8};

    // Menu commands.
    enum Command {
        kCmdAskNew = 32788,
        kCmdAskDelete = 32789,
        kCmdAskSave = 32790,
        kCmdDeleteTicked = 32800,
        kCmdNormalNew = 32807,
        kCmdNormalSave = 32808,
        kCmdNormalDelete = 32811,
        kCmdAskEdit = 32814,
        kCmdNormalEdit = 32816,
    };
    // Posted to itself after the template list was reloaded.
    static constexpr int kTemplateListReloaded = 3028;

    static constexpr int kWidth = 820;
    static constexpr int kHeight = 460;
    static constexpr int kRowTextLimit = 511;

    static inline const QString kTooLongMessage =
        QStringLiteral("您输入的词语过长，不能继续添加，文字个数不能超过30");
    static inline const QString kTooLongTitle = QStringLiteral("Quorvane");
    static inline const QString kCloseQuestion = QStringLiteral("关闭对话框，是否保存？");
    static inline const QString kQuestionTitle = QStringLiteral("询问");
    static inline const QString kNotSavedTitle = QStringLiteral("保存失败");

    inserttemplate_Dlg(TemplateStore& store, QString configFolder, QWidget* parent = nullptr);
    ~inserttemplate_Dlg() override;

    // The current slot, 1 … 8, or -1 when none.
    int CurrentSlot() const { return m_currentSlot; }
    const TemplateComposer& Composer() const { return m_composer; }
    QStringList SlotTexts() const;
    QStringList Words(TemplateComposer::WordList list) const;
    QString CountText() const { return m_countText; }
    const CZelkMenu& Menu(TemplateComposer::WordList list) const;
    const CZelkMenu& TemplateMenu() const { return m_templateMenu; }
    int WordColumnWidth(TemplateComposer::WordList list) const;

    // The message shown when lists could not be written, and the question before writing
    // characters the files cannot hold.
    static QString NotSavedMessage(const QStringList& lists);
    static QString UnencodableQuestion(const QStringList& texts);

signals:
    // The custom template list was written and the store's custom list replaced.
    void customTemplatesSaved();

protected:
    void LoadSkinImages() override;
    void LayoutControls() override;
    void PaintContent(QPainter& painter) override;
    void ReleaseSkinImages() override;

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    using WordList = TemplateComposer::WordList;

    void BuildMenus();
    void LoadWordList(WordList list);
    void PlaceControls();
    CUgListCtrl* ListOf(WordList list) const;

    void OnCommand(int id);
    void OnFocusChanged(QWidget* now);
    void OnSlotChanged(int index);
    void OnWordDoubleClicked(WordList list, int row, int column);
    void OnWordContextMenu(WordList list, const QPoint& pos);
    void OnTemplateContextMenu(const QPoint& globalPos);
    void OnEnter();

    void NewWord(WordList list);
    void EditWord(WordList list);
    void DeleteWord(WordList list);
    void SaveWords(WordList list);
    void AddToList();
    void DeleteTicked();
    void OnOk();
    void OnCancel();

    // Writes what changed; false (and the dialog stays open) when something was not written.
    bool SaveAll();
    bool ConfirmUnencodable(const QStringList& texts);
    void ShowNotSaved(const QStringList& lists);
    void ShowMessage(const QString& text, const QString& title = QString());
    void EndWordEdits();
    void ShowWords(WordList list, const QStringList& words);

    void FocusSlot(int slot);
    int SlotOfWidget(const QWidget* w) const;
    bool IsInsideLists(const QWidget* w) const;

    void FitWordColumn(WordList list, const QString& text);
    void ReloadTemplateList();

    TemplateStore& m_store;
    QString m_configFolder;
    TemplateComposer m_composer;

    std::array<xedit*, TemplateComposer::kSlotCount> m_slots{};
    std::array<QString, TemplateComposer::kSlotCount> m_lastSlotText;
    int m_currentSlot = -1;
    QMetaObject::Connection m_focusConnection;

    CUgListCtrl* m_askList;
    CUgListCtrl* m_normalList;
    int m_askColumnWidth;
    int m_normalColumnWidth;
    CYListCtrl* m_templateList;
    QStringList m_rowTexts;
    QString m_countText = QStringLiteral("0");
    int m_countWidth = 0;

    CYButton* m_close;
    CYButton* m_addToList;
    CYButton* m_newAskWord;
    CYButton* m_newNormalWord;
    CYButton* m_ok;
    CYButton* m_cancel;

    CZelkMenu m_askMenu;
    CZelkMenu m_normalMenu;
    CZelkMenu m_templateMenu;

    QFont m_slotFont;
    QPen m_linePen;
    QImage m_band;
};
