#include "IniFile.h"

#include "FileReplacer.h"
#include "FileText.h"
#include "Gbk.h"
#include "TextRules.h"

#include <QFile>
#include <QSet>

#include <map>

namespace {

QString Folded(QStringView name)
{
    return name.toString().toCaseFolded();
}

QString Unquoted(QStringView value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.sliced(1, value.size() - 2).toString();
    return value.toString();
}

// A key that the numbered reader asks for: decimal digits without a leading zero.
bool IsEntryNumber(QStringView key)
{
    if (key.isEmpty() || key.size() > 18 || key.front() == u'0')
        return false;
    for (const QChar c : key) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// A failed write (a full disk) leaves the file as it was.
bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    FileReplacer file(path);
    if (!file.Open())
        return false;
    if (file.Device().write(bytes) != bytes.size()) {
        file.Cancel();
        return false;
    }
    return file.Commit();
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = FileText::Decode(file.readAll());
    for (QStringView rest(text); !rest.isEmpty();) {
        qsizetype end = rest.indexOf(u'\n');
        QStringView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QStringView() : rest.sliced(end + 1);
        if (line.endsWith(u'\r'))
            line.chop(1);
        m_lines.push_back(ParseLine(line.toString()));
    }
    IndexSections();
}

IniFile::Line IniFile::ParseLine(QString text)
{
    // The file is always written in GBK, where some characters vanish (a byte-order mark, a
    // soft hyphen) and others become '?' (a no-break space). A line is taken for what it will be
    // once written, so that a section line stays one and a key stays in its section; only the
    // value keeps the characters as read.
    const QString written = Gbk::Decode(Gbk::Encode(text));
    Line line;
    const QStringView trimmed = TextRules::Trimmed(written);
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        line.isSection = true;
        line.section =
            TextRules::Trim(close < 0 ? trimmed.sliced(1) : trimmed.sliced(1, close - 1));
    } else if (!trimmed.isEmpty() && !trimmed.startsWith(u';')) {
        const qsizetype eq = trimmed.indexOf(u'=');
        line.isKey = true;
        line.key = TextRules::Trim(eq < 0 ? trimmed : trimmed.first(eq));
        // No character turns into '=' on the way, so the first '=' is the same in both texts.
        const qsizetype rawEq = text.indexOf(u'=');
        if (eq >= 0 && rawEq >= 0)
            line.rawValue = text.sliced(rawEq + 1);
    }
    line.text = std::move(text);
    return line;
}

void IniFile::IndexSections()
{
    m_firstSection.clear();
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].isSection && !m_firstSection.contains(Folded(m_lines[i].section)))
            m_firstSection.insert(Folded(m_lines[i].section), qsizetype(i));
    }
}

qsizetype IniFile::FindSection(QStringView section) const
{
    return m_firstSection.value(Folded(section), -1);
}

qsizetype IniFile::FindKey(qsizetype sectionLine, QStringView key) const
{
    for (size_t i = size_t(sectionLine) + 1; i < m_lines.size() && !m_lines[i].isSection; ++i) {
        if (m_lines[i].isKey && Folded(m_lines[i].key) == Folded(key))
            return qsizetype(i);
    }
    return -1;
}

QString IniFile::Value(QStringView section, QStringView key, QStringView defaultValue,
                       qsizetype bufferChars) const
{
    const qsizetype sectionLine = FindSection(section);
    const qsizetype keyLine = sectionLine < 0 ? -1 : FindKey(sectionLine, key);
    return CutValue(keyLine < 0 ? defaultValue : QStringView(m_lines[size_t(keyLine)].rawValue),
                    bufferChars);
}

QString IniFile::CutValue(QStringView raw, qsizetype bufferChars)
{
    QString value = Unquoted(TextRules::Trimmed(raw));
    const qsizetype limit = std::max<qsizetype>(bufferChars - 1, 0);
    if (value.size() > limit)
        value.truncate(limit);
    return value;
}

QStringList IniFile::NumberedSection(QStringView section, qsizetype bufferChars) const
{
    // One pass over the section instead of one search per key, so that a long hand-made list
    // reads in linear time. The first of repeated keys wins, as for Value().
    const qsizetype sectionLine = FindSection(section);
    if (sectionLine < 0)
        return {};
    QHash<QString, qsizetype> keys;
    for (size_t i = size_t(sectionLine) + 1; i < m_lines.size() && !m_lines[i].isSection; ++i) {
        if (m_lines[i].isKey && !keys.contains(Folded(m_lines[i].key)))
            keys.insert(Folded(m_lines[i].key), qsizetype(i));
    }
    QStringList list;
    const qsizetype limit = std::max<qsizetype>(bufferChars - 1, 0);
    for (qsizetype n = 1;; ++n) {
        const auto found = keys.constFind(QString::number(n));
        if (found == keys.constEnd())
            return list;
        QString value = Unquoted(TextRules::Trimmed(m_lines[size_t(*found)].rawValue));
        if (value.size() > limit)
            value.truncate(limit);
        value = TextRules::Trim(value);
        if (value.isEmpty())
            return list;
        list.append(value);
    }
}

QString IniFile::ReadBack(QStringView value, qsizetype bufferChars)
{
    return TextRules::Trim(CutValue(Gbk::Decode(Gbk::Encode(value)), bufferChars));
}

QStringList IniFile::NumberedEntries(QStringView section, qsizetype bufferChars) const
{
    std::map<qint64, QString> entries;
    bool inSection = false;
    for (const Line& line : m_lines) {
        if (line.isSection) {
            inSection = Folded(line.section) == Folded(section);
            continue;
        }
        if (!inSection || !line.isKey || !IsEntryNumber(line.key))
            continue;
        const qint64 n = line.key.toLongLong();
        if (entries.count(n))
            continue;
        QString value = TextRules::Trim(CutValue(line.rawValue, bufferChars));
        if (!value.isEmpty())
            entries.emplace(n, std::move(value));
    }
    QStringList list;
    list.reserve(qsizetype(entries.size()));
    for (auto& [n, value] : entries)
        list.append(std::move(value));
    return list;
}

QStringList IniFile::Sections() const
{
    QStringList names;
    QSet<QString> seen;
    for (const Line& line : m_lines) {
        if (line.isSection && !seen.contains(Folded(line.section))) {
            seen.insert(Folded(line.section));
            names.append(line.section);
        }
    }
    return names;
}

bool IniFile::SetValue(QStringView section, QStringView key, QStringView value)
{
    const QString text = key.toString() + u'=' + value.toString();
    const qsizetype sectionLine = FindSection(section);
    if (sectionLine < 0) {
        m_lines.push_back(ParseLine(u'[' + section.toString() + u']'));
        m_lines.push_back(ParseLine(text));
        IndexSections();
        return Save();
    }
    const qsizetype keyLine = FindKey(sectionLine, key);
    if (keyLine >= 0) {
        m_lines[size_t(keyLine)] = ParseLine(text);
        return Save();
    }
    // After the section's last entry, so blank lines that close the section stay behind it.
    size_t insertAt = size_t(sectionLine) + 1;
    for (size_t i = insertAt; i < m_lines.size() && !m_lines[i].isSection; ++i) {
        if (!TextRules::Trimmed(m_lines[i].text).isEmpty())
            insertAt = i + 1;
    }
    m_lines.insert(m_lines.begin() + qsizetype(insertAt), ParseLine(text));
    IndexSections();
    return Save();
}

bool IniFile::Save() const
{
    QByteArray bytes;
    for (const Line& line : m_lines) {
        Gbk::EncodeAppend(line.text, bytes);
        bytes.append("\r\n");
    }
    return WriteBytes(m_path, bytes);
}

bool IniFile::WriteList(const QString& path, QStringView section, const QStringList& entries)
{
    QByteArray bytes;
    if (!entries.isEmpty()) {
        Gbk::EncodeAppend(u'[' + section.toString() + u']', bytes);
        bytes.append("\r\n");
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].isEmpty())
            continue; // the position is not reused, so the file keeps the gap
        Gbk::EncodeAppend(QString::number(i + 1) + u'=' + entries[i], bytes);
        bytes.append("\r\n");
    }
    return WriteBytes(path, bytes);
}
