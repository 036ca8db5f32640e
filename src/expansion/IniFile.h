#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// An INI file in code page 936 with CR LF line ends, read the way the Windows profile functions
// read hand-edited files: section and key names without regard to case, white space around
// names and values ignored, one pair of enclosing quotes removed, the first of repeated keys wins.
class IniFile {
public:
    // Reads the file if it exists; a missing or unreadable file behaves as an empty one.
    explicit IniFile(QString path);

    const QString& Path() const { return m_path; }

    // The value of key in section, or defaultValue when there is none; a value is cut to
    // bufferChars - 1 characters, as a fixed-size reader buffer would cut it.
    QString Value(QStringView section, QStringView key, QStringView defaultValue,
                  qsizetype bufferChars) const;

    // Keys "1", "2", … of a section, each trimmed; stops at the first missing or empty value.
    QStringList NumberedSection(QStringView section, qsizetype bufferChars) const;

    // Every entry "N=value" (N = 1, 2, …, written without leading zeros) of the section, in
    // ascending N, read on past missing keys and blank values, which NumberedSection stops at.
    // The first non-blank value of a repeated key wins; same-named sections count as one.
    QStringList NumberedEntries(QStringView section, qsizetype bufferChars) const;

    // What the reader gives back for a value the writer wrote: code page 936 applied (a
    // character it cannot hold comes back as '?'), then trimmed, unquoted and cut to the buffer.
    static QString ReadBack(QStringView value, qsizetype bufferChars);

    // Section names in file order, each once.
    QStringList Sections() const;

    // The profile-string writer: replaces the key's line, or adds it at the end of its section,
    // adding the section at the end of the file when missing; then rewrites the whole file.
    bool SetValue(QStringView section, QStringView key, QStringView value);

    // The whole-file list writer: "[section]" (only for a non-empty list), then "i=entry" for
    // every non-empty entry with its 1-based position. False when the file cannot be written.
    static bool WriteList(const QString& path, QStringView section, const QStringList& entries);

private:
    struct Line {
        QString text;     // the line as it stands in the file, without its line end
        QString section;  // for a section line: the trimmed name
        QString key;      // for a key line: the trimmed key
        QString rawValue; // for a key line: the text after '='
        bool isSection = false;
        bool isKey = false;
    };

    static Line ParseLine(QString text);
    // A raw value as the reader returns it: trimmed, unquoted, cut to the buffer.
    static QString CutValue(QStringView raw, qsizetype bufferChars);
    void IndexSections();
    qsizetype FindSection(QStringView section) const;
    qsizetype FindKey(qsizetype sectionLine, QStringView key) const;
    bool Save() const;

    QString m_path;
    std::vector<Line> m_lines;
    // Case-folded section name -> its first section line: the first of repeated sections wins.
    QHash<QString, qsizetype> m_firstSection;
};
