#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class TemplateStore;

// What the new-template dialog decides without a widget: a template built from the eight word
// slots and the checks before it joins the working list, the removal of ticked rows, the
// as-saved copies of the two word lists and which of the three lists differ from their files,
// and the saving of those lists.
class TemplateComposer {
public:
    static constexpr int kSlotCount = 8;
    static constexpr int kSlotLimit = 30;
    static inline const QString kMainWord = QStringLiteral("主词");
    static inline const QString kPlaceholder = QStringLiteral("双击自定义");

    static inline const QString kOutOfOrderMessage = QStringLiteral("请按顺序填写输入框！");
    static inline const QString kNoSlotMessage = QStringLiteral("请先选择编辑框！");
    static inline const QString kNoMainWordMessage = QStringLiteral("新建模板必须包含主词!");
    static inline const QString kDuplicateMessage = QStringLiteral("该模板已存在，请重新添加！");

    enum class WordList { Ask, Normal };

    enum class AddOutcome { Added, OutOfOrder, NoMainWord, Duplicate };
    struct AddResult {
        AddOutcome outcome;
        QString text; // the built template (empty when the slots were out of order)
    };

    enum class InsertOutcome { Ignored, NoCurrentSlot, OutOfOrder, Insert };
    struct InsertCheck {
        InsertOutcome outcome;
        int slot; // 1-based: the slot to fill, or the first empty one to fill before it
    };

    struct SaveResult {
        QStringList failed; // the lists whose files could not be written, as the user knows them
        bool askSaved = false;
        bool normalSaved = false;
        bool customSaved = false;
    };

    TemplateComposer(QStringList workingTemplates, QStringList askWords, QStringList normalWords);

    // Slots are 1 … 8 in order; a slot counts as filled when its text is not empty, spaces
    // included. Filled slots must form one run from slot 1 (all empty passes).
    static bool SlotsInOrder(const QStringList& texts);
    // The template text: every slot cut to 30 characters, joined with "+", then the runs of
    // "+" left by empty slots removed.
    static QString Join(const QStringList& texts);
    // Checks the slot texts and, when they make a new template with the main word, appends it.
    AddResult Add(const QStringList& texts);

    // Double-click on a word: whether and where it goes. currentSlot is 1 … 8 or -1.
    static InsertCheck CheckInsert(WordList list, const QString& word, const QStringList& texts,
                                   int currentSlot);

    // Removes, for each ticked row in order, the first working entry equal to that row's text.
    void RemoveRows(const std::vector<int>& rows);

    const QStringList& Working() const { return m_working; }
    const QStringList& Saved(WordList list) const;

    static bool WordListChanged(const QStringList& rows, const QStringList& saved);
    // The comparison behind "关闭对话框，是否保存？".
    bool HasUnsavedChanges(const QStringList& askRows, const QStringList& normalRows,
                           const QStringList& storedTemplates) const;

    // The texts among the lists a save would write that the GBK files cannot hold.
    QStringList Unencodable(const QStringList& askRows, const QStringList& normalRows,
                            const QStringList& storedTemplates) const;
    static QStringList Unencodable(const QStringList& rows);

    // "保存" of one word list: written whatever its state. On success the as-saved copy is the
    // list as the file now gives it back.
    bool SaveWordList(const QString& configFolder, WordList list, const QStringList& rows);
    // "确定": every list that differs from its file is written; a list that does not is left
    // alone, so a hand-edited file keeps its shape. A written template list replaces the
    // store's custom list. Lists that could not be written stay unsaved.
    SaveResult SaveChanged(const QString& configFolder, const QStringList& askRows,
                           const QStringList& normalRows, TemplateStore& store);

    // How a list is known to the user in a message.
    static QString ListName(WordList list);
    static QString TemplateListName();

private:
    // The entries as the file will give them back; those that come back blank are gone.
    static QStringList StoredForm(const QStringList& entries, qsizetype bufferChars);
    QStringList& SavedSlot(WordList list);

    QStringList m_working;
    QStringList m_askSaved;
    QStringList m_normalSaved;
};
