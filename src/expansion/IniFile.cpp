#include "IniFile.h"

#include "FileText.h"
#include "Gbk.h"
#include "TextRules.h"

#include <QFile>

namespace {

bool SameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString Unquoted(QStringView value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.sliced(1, value.size() - 2).toString();
    return value.toString();
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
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
}

IniFile::Line IniFile::ParseLine(QString text)
{
    Line line;
    const QStringView trimmed = TextRules::Trimmed(text);
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        line.isSection = true;
        line.section =
            TextRules::Trim(close < 0 ? trimmed.sliced(1) : trimmed.sliced(1, close - 1));
    } else if (!trimmed.isEmpty() && !trimmed.startsWith(u';')) {
        const qsizetype eq = trimmed.indexOf(u'=');
        line.isKey = true;
        line.key = TextRules::Trim(eq < 0 ? trimmed : trimmed.first(eq));
        if (eq >= 0)
            line.rawValue = trimmed.sliced(eq + 1).toString();
    }
    line.text = std::move(text);
    return line;
}

qsizetype IniFile::FindSection(QStringView section) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].isSection && SameName(m_lines[i].section, section))
            return qsizetype(i);
    }
    return -1;
}

qsizetype IniFile::FindKey(qsizetype sectionLine, QStringView key) const
{
    for (size_t i = size_t(sectionLine) + 1; i < m_lines.size() && !m_lines[i].isSection; ++i) {
        if (m_lines[i].isKey && SameName(m_lines[i].key, key))
            return qsizetype(i);
    }
    return -1;
}

QString IniFile::Value(QStringView section, QStringView key, QStringView defaultValue,
                       qsizetype bufferChars) const
{
    const qsizetype sectionLine = FindSection(section);
    const qsizetype keyLine = sectionLine < 0 ? -1 : FindKey(sectionLine, key);
    QString value = keyLine < 0 ? Unquoted(TextRules::Trimmed(defaultValue))
                                : Unquoted(TextRules::Trimmed(m_lines[size_t(keyLine)].rawValue));
    const qsizetype limit = std::max<qsizetype>(bufferChars - 1, 0);
    if (value.size() > limit)
        value.truncate(limit);
    return value;
}

QStringList IniFile::NumberedSection(QStringView section, qsizetype bufferChars) const
{
    QStringList list;
    for (int n = 1;; ++n) {
        const QString value =
            TextRules::Trim(Value(section, QString::number(n), QStringView(), bufferChars));
        if (value.isEmpty())
            return list;
        list.append(value);
    }
}

QStringList IniFile::Sections() const
{
    QStringList names;
    for (const Line& line : m_lines) {
        if (line.isSection && !names.contains(line.section, Qt::CaseInsensitive))
            names.append(line.section);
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
