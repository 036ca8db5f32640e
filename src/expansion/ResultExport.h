#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

// The ways ticked results leave the program: clipboard text, and a file: GBK text (the
// default), a UTF-8 CSV file or an XLSX workbook for the ad platforms' upload tools.
class ResultExport {
public:
    enum class Format { Txt, Csv, Xlsx };
    static QString ExtensionOf(Format format);

    // Every non-empty phrase followed by CR LF.
    static QString ClipboardText(const QStringList& picked);

    // The name the save dialog proposes: local time as "%Y-%m-%d_%H-%M-%S".
    static QString ProposedFileName(const QDateTime& now);

    struct Target {
        QString path;      // the file written
        QString folder;    // the chosen path before its last separator
        QString name;      // the file's name without the extension below
        QString extension; // "txt", "csv" or "xlsx"
    };
    // A text file always gets ".txt" appended, whatever the chosen name already ends with; a
    // CSV or XLSX file gets its extension unless the name already has it.
    static Target TargetFor(const QString& chosenPath, Format format = Format::Txt);

    // Writes every non-empty phrase: as text GBK, each followed by CR LF; as CSV or XLSX under a
    // header row. False when the file cannot be created or fully written; an older file of the
    // name is then left as it was.
    static bool WriteFile(const QString& path, const QStringList& picked,
                          Format format = Format::Txt);

    // The question shown after a successful export.
    static QString OpenQuestion(const Target& target);

    static QString NothingTickedMessage() { return QStringLiteral("请选择拓展词！"); }
    static QString CopiedMessage() { return QStringLiteral("复制成功！"); }
    static QString CopyFailedMessage() { return QStringLiteral("复制失败，请重试！"); }
    static QString CreateFailedMessage() { return QStringLiteral("创建文件失败！"); }
};
