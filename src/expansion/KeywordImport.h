#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Reading main keywords from a TXT or CSV file. Every way it can fail is a status with the
// message the user is shown.
class KeywordImport {
public:
    enum class Status {
        Ok,
        WrongExtension,
        PathUnreadable,
        CannotRead,
        NoContent,
        NoKeywords,
        TooLarge,
        NotText,
    };

    static constexpr qsizetype kLineCap = 500;
    // Bigger files are refused before they are read: only the first 500 lines are ever kept,
    // and reading gigabytes to find them would exhaust memory.
    static constexpr qint64 kMaxFileBytes = qint64(256) << 20;

    struct Result {
        Status status = Status::Ok;
        QStringList keywords;  // one per line, trimmed; a blank line stays as an empty keyword
        qsizetype badLine = 0; // NotText: the first line that is not text, counted from 1
        // The keyword box text: every keyword followed by CR LF.
        QString BoxText() const;
    };

    // The text after the last dot must be exactly "txt" or "csv".
    static bool HasAcceptedExtension(QStringView path);

    // The whole import of one file: extension, path, decoding, splitting and the line cap. Only
    // a regular file is opened, so a pipe or a device never blocks the reader.
    static Result ReadFile(const QString& path, qsizetype lineCap = kLineCap);

    // Splits at CR LF (and at a lone LF, the usual line end outside Windows); pieces that are
    // empty are dropped, the first lineCap pieces are trimmed and kept.
    static QStringList SplitLines(QStringView text, qsizetype lineCap);

    static QString MessageText(Status status);
    // The message box title; empty for the application title.
    static QString MessageTitle(Status status);
};
