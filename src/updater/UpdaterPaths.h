#pragma once

#include <QString>

// The folders the updater works with, all written with forward slashes.
class UpdaterPaths {
public:
    // programFolder: the folder of the updater's own executable; documentsFolder: the user's
    // documents folder, empty when it cannot be determined.
    UpdaterPaths(const QString& programFolder, const QString& documentsFolder);

    // The paths of the running process: its executable's folder and the XDG documents folder.
    static UpdaterPaths ForThisProcess();

    // The executable's file name cut before its last separator; empty when there is none.
    static QString ProgramFolderOf(const QString& executablePath);

    const QString& ProgramFolder() const { return m_programFolder; }
    const QString& DataRoot() const { return m_dataRoot; }
    QString HandOverFile() const { return m_dataRoot + QStringLiteral("/update.txt"); }
    QString TempFolder() const { return m_dataRoot + QStringLiteral("/download/temp"); }

private:
    QString m_programFolder;
    QString m_dataRoot;
};
