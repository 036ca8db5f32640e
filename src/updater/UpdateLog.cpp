#include "UpdateLog.h"

#include "Gbk.h"

#include <QDateTime>
#include <QFile>

UpdateLog::UpdateLog(QString folder)
    : m_folder(std::move(folder))
{
}

QString UpdateLog::FileForToday() const
{
    return FileFor(QDate::currentDate());
}

QString UpdateLog::FileFor(const QDate& day) const
{
    return m_folder + u'/' + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt");
}

void UpdateLog::Write(const QString& text) const
{
    // Date and time are taken together so that an entry written at midnight names its own file.
    const QDateTime now = QDateTime::currentDateTime();
    QFile file(FileFor(now.date()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QByteArray line;
    const QString entry = u'[' + now.time().toString(QStringLiteral("HH:mm:ss")) +
                          QStringLiteral("] ") + text + QStringLiteral("\r\n");
    Gbk::EncodeAppend(entry, line);
    file.write(line);
}
