#include "UpdateHandOver.h"

#include "DetachedProcess.h"
#include "ExecutableName.h"
#include "FileReplacer.h"
#include "Gbk.h"

#include <QDir>
#include <QFile>

namespace UpdateHandOver {
namespace {

const QString kRecordName = QStringLiteral("update.txt");

QString RecordPath(const QString& dataRoot)
{
    return QDir(dataRoot).filePath(kRecordName);
}

} // namespace

void DetachedProcessStarter::StartUpdater(const QString& programFolder)
{
    const QString updater = QString::fromStdString(platform::ExecutableFileName("Update"));
    platform::StartDetached(QDir(programFolder).filePath(updater).toStdString(), {},
                            programFolder.toStdString());
}

QStringList LeftoverNames()
{
    QStringList names = {kRecordName, QStringLiteral("Update.exe.utmp"),
                         QStringLiteral("msvcr100.dll.utmp"), QStringLiteral("ZLibWrap.dll.utmp")};
    // Where the updater's executable carries no extension.
    const QString updater =
        QString::fromStdString(platform::ExecutableFileName("Update") + ".utmp");
    if (!names.contains(updater))
        names << updater;
    return names;
}

void CleanUpLeftovers(const QString& programFolder)
{
    const QDir folder(programFolder);
    for (const QString& name : LeftoverNames())
        QFile::remove(folder.filePath(name));
}

bool WriteUpdateRecord(const QString& dataRoot, const std::string& packagePathUtf8)
{
    // Whole or not at all: a record cut short by a full disk would start the updater on a path
    // that names nothing.
    FileReplacer file(RecordPath(dataRoot));
    if (!file.Open())
        return false;
    const QByteArray bytes = Gbk::Encode(
        QString::fromUtf8(packagePathUtf8.data(), static_cast<qsizetype>(packagePathUtf8.size())));
    if (file.Device().write(bytes) != bytes.size()) {
        file.Cancel();
        return false;
    }
    return file.Commit();
}

bool StartUpdaterIfPending(const QString& dataRoot, const QString& programFolder,
                           ProcessStarter& starter, const InstallKind& kind)
{
    if (!kind.UsesUpdater())
        return false;
    QFile record(RecordPath(dataRoot));
    if (!record.open(QIODevice::ReadOnly))
        return false;
    record.close();
    QDir::setCurrent(programFolder);
    starter.StartUpdater(programFolder);
    return true;
}

} // namespace UpdateHandOver
