#include "UpdaterPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

UpdaterPaths::UpdaterPaths(const QString& programFolder, const QString& documentsFolder)
    : m_programFolder(QDir::fromNativeSeparators(programFolder))
{
    const QString documents = QDir::fromNativeSeparators(documentsFolder);
    m_dataRoot = documents.isEmpty() ? m_programFolder : documents + QStringLiteral("/QRVN");
}

UpdaterPaths UpdaterPaths::ForThisProcess()
{
    return UpdaterPaths(ProgramFolderOf(QCoreApplication::applicationFilePath()),
                        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString UpdaterPaths::ProgramFolderOf(const QString& executablePath)
{
    const QString path = QDir::fromNativeSeparators(executablePath);
    const qsizetype cut = path.lastIndexOf(u'/');
    return cut < 0 ? QString() : path.left(cut);
}
