#include "TemplateStore.h"

#include "IniFile.h"
#include "TextRules.h"

#include <QDir>
#include <QFile>

const QStringList& TemplateStore::DefaultAskTemplates()
{
    static const QStringList list{
        QStringLiteral("主词+怎么样"),      QStringLiteral("主词+好不好"),
        QStringLiteral("主词+哪里好"),      QStringLiteral("主词+哪家强"),
        QStringLiteral("主词+好用吗"),      QStringLiteral("地域+主词+怎么样"),
        QStringLiteral("地域+主词+好不好"), QStringLiteral("地域+主词+哪里好"),
        QStringLiteral("地域+主词+哪家强"), QStringLiteral("地域+主词+好用吗"),
    };
    return list;
}

const QStringList& TemplateStore::DefaultNormalTemplates()
{
    static const QStringList list{
        QStringLiteral("主词+十大品牌"), QStringLiteral("主词+推荐"),
        QStringLiteral("主词+最优品牌"), QStringLiteral("主词+价格"),
        QStringLiteral("主词+介绍"),     QStringLiteral("免费+主词"),
        QStringLiteral("主词+试用"),     QStringLiteral("主词+品牌"),
        QStringLiteral("主词+特价"),     QStringLiteral("便宜的+主词"),
    };
    return list;
}

const QStringList& TemplateStore::DefaultAskWords()
{
    static const QStringList list{QStringLiteral("怎么样"), QStringLiteral("好不好"),
                                  QStringLiteral("哪家强")};
    return list;
}

const QStringList& TemplateStore::DefaultNormalWords()
{
    static const QStringList list{QStringLiteral("主词"), QStringLiteral("地域"),
                                  QStringLiteral("著名品牌"), QStringLiteral("十大品牌")};
    return list;
}

namespace {

QString InFolder(const QString& folder, const QString& fileName)
{
    return QDir(folder).filePath(fileName);
}

// An empty file first, as the profile writer only fills a file that exists.
bool CreateEmpty(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

} // namespace

QStringList TemplateStore::WriteDefaults(const QString& path, const QString& section,
                                         const QStringList& defaults, bool* written)
{
    IniFile ini(path);
    QStringList kept;
    bool all = true;
    for (qsizetype i = 0; i < defaults.size(); ++i) {
        const QString key = QString::number(i + 1);
        all = ini.SetValue(section, key, defaults[i]) && all;
        kept.append(TextRules::Trim(ini.Value(section, key, defaults[i], kTemplateBuffer)));
    }
    if (written)
        *written = all;
    return kept;
}

void TemplateStore::Load(const QString& configFolder)
{
    m_ask.clear();
    m_normal.clear();
    m_custom.clear();
    if (configFolder.isEmpty())
        return;

    const QString templatePath = InFolder(configFolder, kTemplateFile);
    QFile::remove(templatePath);
    if (QFile::exists(templatePath)) {
        const IniFile ini(templatePath);
        m_ask = ini.NumberedSection(kAskSection, kTemplateBuffer);
        m_normal = ini.NumberedSection(kNormalSection, kTemplateBuffer);
    } else if (CreateEmpty(templatePath)) {
        m_ask = WriteDefaults(templatePath, kAskSection, DefaultAskTemplates());
        m_normal = WriteDefaults(templatePath, kNormalSection, DefaultNormalTemplates());
    }

    const QString customPath = InFolder(configFolder, kCustomFile);
    if (QFile::exists(customPath))
        m_custom = IniFile(customPath).NumberedSection(kCustomSection, kTemplateBuffer);

    const struct {
        const QString& file;
        const QString& section;
        const QStringList& defaults;
    } wordLists[] = {{kAskWordsFile, kAskSection, DefaultAskWords()},
                     {kNormalWordsFile, kNormalSection, DefaultNormalWords()}};
    for (const auto& list : wordLists) {
        const QString path = InFolder(configFolder, list.file);
        bool written = true;
        if (!QFile::exists(path) && CreateEmpty(path))
            WriteDefaults(path, list.section, list.defaults, &written);
        // A list left empty by a full disk would stay empty for good; without it, the next
        // start writes the defaults again.
        if (!written)
            QFile::remove(path);
    }
}

QStringList TemplateStore::ReadWordList(const QString& configFolder, const QString& fileName,
                                        const QString& section)
{
    if (configFolder.isEmpty())
        return {};
    const QString path = InFolder(configFolder, fileName);
    if (!QFile::exists(path))
        return {};
    return IniFile(path).NumberedEntries(section, kWordBuffer);
}

bool TemplateStore::SaveList(const QString& configFolder, const QString& fileName,
                             const QString& section, const QStringList& entries)
{
    if (configFolder.isEmpty())
        return false;
    return IniFile::WriteList(InFolder(configFolder, fileName), section, entries);
}
