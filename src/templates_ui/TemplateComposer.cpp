#include "TemplateComposer.h"

#include "Gbk.h"
#include "IniFile.h"
#include "TemplateStore.h"
#include "TextRules.h"

namespace {

QString SlotText(const QStringList& texts, int index)
{
    QString text = texts.value(index);
    if (text.size() > TemplateComposer::kSlotLimit) {
        // Never keep half of a surrogate pair: it could only be written as '?'.
        const bool splitsPair = text.at(TemplateComposer::kSlotLimit - 1).isHighSurrogate();
        text.truncate(TemplateComposer::kSlotLimit - (splitsPair ? 1 : 0));
    }
    return text;
}

QStringList NonEmpty(const QStringList& rows)
{
    QStringList out;
    for (const QString& row : rows) {
        if (!row.isEmpty())
            out.append(row);
    }
    return out;
}

} // namespace

TemplateComposer::TemplateComposer(QStringList workingTemplates, QStringList askWords,
                                   QStringList normalWords)
    : m_working(std::move(workingTemplates))
    , m_askSaved(std::move(askWords))
    , m_normalSaved(std::move(normalWords))
{
}

bool TemplateComposer::SlotsInOrder(const QStringList& texts)
{
    bool gap = false;
    for (int i = 0; i < kSlotCount; ++i) {
        const bool filled = !texts.value(i).isEmpty();
        if (filled && gap)
            return false;
        gap = gap || !filled;
    }
    return true;
}

QString TemplateComposer::Join(const QStringList& texts)
{
    QString text;
    for (int i = 0; i < kSlotCount; ++i) {
        if (i > 0)
            text += u'+';
        text += SlotText(texts, i);
    }
    text = TextRules::Trim(text);
    // Longest runs first: a run of eight leaves one "+", so "主词" + "+" joins as "主词".
    for (int run = kSlotCount - 1; run >= 2; --run)
        text.remove(QString(run, u'+'));
    if (text.startsWith(u'+')) {
        text = TextRules::Trim(text);
        text.remove(0, 1);
    }
    if (text.isEmpty() || text.lastIndexOf(u'+') == text.size() - 1) {
        text = TextRules::Trim(text);
        if (!text.isEmpty())
            text.chop(1);
    }
    // The file gives a template back trimmed; trimming here too keeps the duplicate check and
    // the list honest about what will be stored.
    return TextRules::Trim(text);
}

TemplateComposer::AddResult TemplateComposer::Add(const QStringList& texts)
{
    if (!SlotsInOrder(texts))
        return {AddOutcome::OutOfOrder, QString()};
    QString text = Join(texts);
    if (!text.contains(kMainWord))
        return {AddOutcome::NoMainWord, text};
    if (m_working.contains(text))
        return {AddOutcome::Duplicate, text};
    m_working.append(text);
    return {AddOutcome::Added, text};
}

TemplateComposer::InsertCheck TemplateComposer::CheckInsert(WordList list, const QString& word,
                                                            const QStringList& texts,
                                                            int currentSlot)
{
    if (word.isEmpty())
        return {InsertOutcome::Ignored, -1};
    // A placeholder row opens for editing instead.
    if (list == WordList::Ask ? word == kPlaceholder : word.contains(kPlaceholder))
        return {InsertOutcome::Ignored, -1};
    if (currentSlot < 1 || currentSlot > kSlotCount)
        return {InsertOutcome::NoCurrentSlot, -1};
    for (int k = 1; k < currentSlot; ++k) {
        if (texts.value(k - 1).isEmpty())
            return {InsertOutcome::OutOfOrder, k};
    }
    return {InsertOutcome::Insert, currentSlot};
}

void TemplateComposer::RemoveRows(const std::vector<int>& rows)
{
    QStringList picked;
    for (int row : rows) {
        if (row >= 0 && row < m_working.size())
            picked.append(m_working.at(row));
    }
    for (const QString& text : picked)
        m_working.removeOne(text);
}

const QStringList& TemplateComposer::Saved(WordList list) const
{
    return list == WordList::Ask ? m_askSaved : m_normalSaved;
}

QStringList& TemplateComposer::SavedSlot(WordList list)
{
    return list == WordList::Ask ? m_askSaved : m_normalSaved;
}

bool TemplateComposer::WordListChanged(const QStringList& rows, const QStringList& saved)
{
    return rows != saved;
}

bool TemplateComposer::HasUnsavedChanges(const QStringList& askRows, const QStringList& normalRows,
                                         const QStringList& storedTemplates) const
{
    return WordListChanged(askRows, m_askSaved) || WordListChanged(normalRows, m_normalSaved) ||
           m_working != storedTemplates;
}

QStringList TemplateComposer::Unencodable(const QStringList& rows)
{
    QStringList out;
    for (const QString& row : rows) {
        if (!row.isEmpty() && !Gbk::CanEncode(row) && !out.contains(row))
            out.append(row);
    }
    return out;
}

QStringList TemplateComposer::Unencodable(const QStringList& askRows, const QStringList& normalRows,
                                          const QStringList& storedTemplates) const
{
    QStringList out;
    if (WordListChanged(askRows, m_askSaved))
        out += Unencodable(askRows);
    if (WordListChanged(normalRows, m_normalSaved))
        out += Unencodable(normalRows);
    if (m_working != storedTemplates)
        out += Unencodable(m_working);
    out.removeDuplicates();
    return out;
}

QStringList TemplateComposer::StoredForm(const QStringList& entries, qsizetype bufferChars)
{
    QStringList out;
    for (const QString& entry : entries) {
        const QString back = IniFile::ReadBack(entry, bufferChars);
        if (!back.isEmpty())
            out.append(back);
    }
    return out;
}

bool TemplateComposer::SaveWordList(const QString& configFolder, WordList list,
                                    const QStringList& rows)
{
    const bool ask = list == WordList::Ask;
    const QStringList words = NonEmpty(rows);
    if (!TemplateStore::SaveList(
            configFolder, ask ? TemplateStore::kAskWordsFile : TemplateStore::kNormalWordsFile,
            ask ? TemplateStore::kAskSection : TemplateStore::kNormalSection, words))
        return false;
    SavedSlot(list) = StoredForm(words, TemplateStore::kWordBuffer);
    return true;
}

TemplateComposer::SaveResult TemplateComposer::SaveChanged(const QString& configFolder,
                                                           const QStringList& askRows,
                                                           const QStringList& normalRows,
                                                           TemplateStore& store)
{
    SaveResult result;
    if (WordListChanged(askRows, m_askSaved)) {
        result.askSaved = SaveWordList(configFolder, WordList::Ask, askRows);
        if (!result.askSaved)
            result.failed.append(ListName(WordList::Ask));
    }
    if (WordListChanged(normalRows, m_normalSaved)) {
        result.normalSaved = SaveWordList(configFolder, WordList::Normal, normalRows);
        if (!result.normalSaved)
            result.failed.append(ListName(WordList::Normal));
    }
    if (m_working != store.CustomTemplates()) {
        result.customSaved = TemplateStore::SaveList(configFolder, TemplateStore::kCustomFile,
                                                     TemplateStore::kCustomSection, m_working);
        if (result.customSaved) {
            m_working = StoredForm(m_working, TemplateStore::kTemplateBuffer);
            store.SetCustomTemplates(m_working);
        } else {
            result.failed.append(TemplateListName());
        }
    }
    return result;
}

QString TemplateComposer::ListName(WordList list)
{
    return list == WordList::Ask
               ? QStringLiteral("常规问词（%1）").arg(TemplateStore::kAskWordsFile)
               : QStringLiteral("常规名词（%1）").arg(TemplateStore::kNormalWordsFile);
}

QString TemplateComposer::TemplateListName()
{
    return QStringLiteral("自定义模板（%1）").arg(TemplateStore::kCustomFile);
}
