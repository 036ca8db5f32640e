#pragma once

#include <QString>
#include <QStringList>

// The three template lists and the files behind them in the config folder.
class TemplateStore {
public:
    static inline const QString kTemplateFile = QStringLiteral("template.ini");
    static inline const QString kCustomFile = QStringLiteral("custom_template.ini");
    static inline const QString kAskWordsFile = QStringLiteral("askwords_list.ini");
    static inline const QString kNormalWordsFile = QStringLiteral("normalwords_list.ini");
    static inline const QString kAskSection = QStringLiteral("AskWords");
    static inline const QString kNormalSection = QStringLiteral("NormalWords");
    static inline const QString kCustomSection = QStringLiteral("CustomWords");

    // Reader buffer sizes in characters, terminator included.
    static constexpr qsizetype kTemplateBuffer = 1024;
    static constexpr qsizetype kWordBuffer = 260;

    static const QStringList& DefaultAskTemplates();
    static const QStringList& DefaultNormalTemplates();
    static const QStringList& DefaultAskWords();
    static const QStringList& DefaultNormalWords();

    // Start-up load: template.ini is rewritten with the defaults (or read when it cannot be
    // replaced), custom_template.ini is read when present, and the word-list files are created
    // with their defaults when missing. An empty config folder means nothing is read or written.
    void Load(const QString& configFolder);

    // A word list of the new-template dialog; empty when the file is missing. Words after a gap
    // in the numbering are read too: the dialog writes the whole list back, so a word it did not
    // show would be lost.
    static QStringList ReadWordList(const QString& configFolder, const QString& fileName,
                                    const QString& section);
    // Whole-file save of a list; false when the folder is unknown or the file cannot be written.
    static bool SaveList(const QString& configFolder, const QString& fileName,
                         const QString& section, const QStringList& entries);

    const QStringList& AskTemplates() const { return m_ask; }
    const QStringList& NormalTemplates() const { return m_normal; }
    const QStringList& CustomTemplates() const { return m_custom; }
    void SetCustomTemplates(QStringList list) { m_custom = std::move(list); }
    qsizetype TotalCount() const { return m_ask.size() + m_normal.size() + m_custom.size(); }

private:
    // Sets each default through the profile writer and reads it back; written (when given) tells
    // whether the file took them all.
    static QStringList WriteDefaults(const QString& path, const QString& section,
                                     const QStringList& defaults, bool* written = nullptr);

    QStringList m_ask;
    QStringList m_normal;
    QStringList m_custom;
};
