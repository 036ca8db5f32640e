#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

// The two ways ticked results leave the program: clipboard text and a GBK text file.
class ResultExport {
public:
    // Every non-empty phrase followed by CR LF.
    static QString ClipboardText(const QStringList& picked);

    // The name the save dialog proposes: local time as "%Y-%m-%d_%H-%M-%S".
    static QString ProposedFileName(const QDateTime& now);

    struct Target {
        QString path;   // the chosen path with ".txt" appended
        QString folder; // the chosen path before its last separator
        QString name;   // the chosen name, without the appended ".txt"
    };
    // ".txt" is always appended, whatever the chosen name already ends with.
    static Target TargetFor(const QString& chosenPath);

    // Writes every non-empty phrase, GBK, each followed by CR LF. False when the file cannot be
    // created or fully written.
    static bool WriteFile(const QString& path, const QStringList& picked);

    // The question shown after a successful export.
    static QString OpenQuestion(const Target& target);

    static QString NothingTickedMessage() { return QStringLiteral("请选择拓展词！"); }
    static QString CopiedMessage() { return QStringLiteral("复制成功！"); }
    static QString CopyFailedMessage() { return QStringLiteral("复制失败，请重试！"); }
    static QString CreateFailedMessage() { return QStringLiteral("创建文件失败！"); }
};
