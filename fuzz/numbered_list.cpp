// The numbered-list reader and the whole-file list writer. Any bytes as a template or word-list
// file go through the start-up load and the word-list read; the bytes as UTF-8 lines are saved as
// a list, which must read back entry for entry up to its first gap, as the written file holds it.
#include "FuzzSupport.h"

#include "Gbk.h"
#include "IniFile.h"
#include "TemplateStore.h"
#include "TextRules.h"

namespace {

// An entry as the reader gives it back from the written file.
QString ReadBack(const QString& entry, qsizetype bufferChars)
{
    QString value = TextRules::Trim(Gbk::Decode(Gbk::Encode(entry)));
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    value.truncate(bufferChars - 1);
    return TextRules::Trim(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = Fuzz::Bytes(data, size);
    const QString config = Fuzz::Scratch() + QStringLiteral("/config");
    QDir().mkpath(config);

    // As the user's files, read the way start-up and the new-template dialog read them.
    Fuzz::WriteFile(config + u'/' + TemplateStore::kCustomFile, bytes);
    Fuzz::WriteFile(config + u'/' + TemplateStore::kAskWordsFile, bytes);
    TemplateStore store;
    store.Load(config);
    FUZZ_CHECK(store.AskTemplates() == TemplateStore::DefaultAskTemplates());
    FUZZ_CHECK(store.NormalTemplates() == TemplateStore::DefaultNormalTemplates());
    for (const QString& entry : store.CustomTemplates())
        FUZZ_CHECK(!entry.isEmpty() && entry.size() <= TemplateStore::kTemplateBuffer - 1);
    const QStringList words = TemplateStore::ReadWordList(config, TemplateStore::kAskWordsFile,
                                                          TemplateStore::kAskSection);
    for (const QString& word : words)
        FUZZ_CHECK(!word.isEmpty() && word.size() <= TemplateStore::kWordBuffer - 1);

    // As a list the program saves. Entries come from one-line edit boxes: they never hold a line
    // feed or a zero character (which the profile reader takes as the end of the file).
    QStringList entries = QString::fromUtf8(bytes).split(u'\n');
    for (QString& entry : entries)
        entry.remove(QChar(u'\0'));
    FUZZ_CHECK(TemplateStore::SaveList(config, TemplateStore::kCustomFile,
                                       TemplateStore::kCustomSection, entries));
    QStringList expected;
    for (const QString& entry : entries) {
        const QString value = ReadBack(entry, TemplateStore::kTemplateBuffer);
        if (value.isEmpty())
            break;
        expected.append(value);
    }
    store.Load(config);
    FUZZ_CHECK(store.CustomTemplates() == expected);
    return 0;
}
