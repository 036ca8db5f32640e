#pragma once

#include <QString>

// The program's folder table, filled once at start-up and only read afterwards.
struct AppPaths {
    QString programFolder;   // folder of the running executable; empty when unknown
    QString baseFolder;      // the program folder, or the current folder when that is unknown
    QString skinFolder;      // base folder + "/skin"
    QString documentsFolder; // the user's documents folder; created when missing
    QString dataRoot;        // documents folder + "/QRVN"
    QString configFolder;    // data root + "/config"
    QString downloadFolder;  // data root + "/download"
    QString importFolder;    // data root + "/import"
    QString exportFolder;    // data root + "/export"

    // Derives the table from the executable's full file name, the documents folder and the
    // current folder (used when the executable's name is unknown).
    static AppPaths Compute(const QString& executablePath, const QString& documentsFolder,
                            const QString& currentFolder);

    // From the running process and the desktop's standard documents location.
    static AppPaths FromSystem();

    // Creates the documents folder when it is missing (fresh accounts often have none), then the
    // data root, the config, download, import and export folders, one level at a time and in
    // that order. A folder that exists or cannot be created is passed over.
    void CreateFolders() const;

    // The process-wide table; empty until Install().
    static const AppPaths& Global();
    static void Install(AppPaths paths);
};
