#include "UpdateInstaller.h"

#include "DetachedProcess.h"
#include "ExecutableName.h"
#include "FileOps.h"
#include "HandOverFile.h"
#include "ProcessScan.h"
#include "UpdateWalks.h"
#include "ZipExtract.h"

#include <QDir>

UpdateInstaller::UpdateInstaller(UpdaterPaths paths, UpdateLog log, FileOps& ops)
    : m_paths(std::move(paths))
    , m_log(std::move(log))
    , m_ops(ops)
{
}

QString UpdateInstaller::MainProgramName()
{
    return QString::fromStdString(platform::ExecutableFileName("QRVNassistant"));
}

void UpdateInstaller::LogFolders() const
{
    m_log.Write(m_paths.ProgramFolder());
    m_log.Write(m_paths.DataRoot());
}

void UpdateInstaller::RemoveLeftovers() const
{
    UpdateWalks::Delete(m_paths.ProgramFolder(), QStringLiteral(".utmp"), m_ops);
}

bool UpdateInstaller::MainProgramRunning() const
{
    return ProcessScan::IsRunning(m_paths.ProgramFolder() + u'/' + MainProgramName());
}

bool UpdateInstaller::InstallAndRestart() const
{
    const QString handOver = m_paths.HandOverFile();
    m_log.Write(handOver);
    const std::optional<QStringList> packages = HandOverFile::ReadPackagePaths(handOver);
    if (!packages) {
        m_log.Write(QStringLiteral("没有读取路径，未找到"));
        return false;
    }
    for (const QString& package : *packages)
        InstallPackage(package);

    m_log.Write(handOver);
    m_ops.RemoveFile(handOver);
    m_log.Write(QStringLiteral("启动程序"));
    const QString folder = m_paths.ProgramFolder();
    platform::StartDetached((folder + u'/' + MainProgramName()).toStdString(), {},
                            folder.toStdString());
    return true;
}

void UpdateInstaller::InstallPackage(const QString& package) const
{
    m_log.Write(QStringLiteral("读取文本内容："));
    m_log.Write(package);

    // What an interrupted earlier run left in the temporary folder must not be installed with
    // this package.
    const QString temp = m_paths.TempFolder();
    UpdateWalks::Delete(temp, QString(), m_ops);
    QDir().mkpath(temp);

    const ZipExtraction extraction = ExtractZip(package, temp);
    if (extraction.complete) {
        QSet<QString> takePermissions;
        for (const QString& relative : extraction.withoutPermissions)
            takePermissions.insert(temp + u'/' + relative);
        UpdateWalks::Replace(temp, m_paths.ProgramFolder(), m_ops, takePermissions);
        m_log.Write(QStringLiteral("替换文件"));
        m_log.Write(temp);
        m_log.Write(QStringLiteral("替换文件"));
        m_log.Write(m_paths.ProgramFolder());
    }

    UpdateWalks::Delete(temp, QString(), m_ops);
    m_log.Write(QStringLiteral("删除文件文件"));
    m_log.Write(temp);
    m_ops.RemoveFile(package);
    m_log.Write(QStringLiteral("删除文件文件"));
    m_log.Write(package);
}
