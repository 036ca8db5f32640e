#pragma once

#include <QDate>
#include <QString>

// The updater's log: one file per day, one "[time] text" line per entry, GBK with CR LF.
class UpdateLog {
public:
    // folder: where the day files lie; relative paths resolve against the current directory.
    // The folder is never created: without it nothing is logged.
    explicit UpdateLog(QString folder = QStringLiteral("log"));

    // Appends one entry; an entry that cannot be written is dropped.
    void Write(const QString& text) const;

    QString FileForToday() const;

private:
    QString FileFor(const QDate& day) const;

    QString m_folder;
};
