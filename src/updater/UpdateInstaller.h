#pragma once

#include "UpdateLog.h"
#include "UpdaterPaths.h"

class FileOps;

// The updater's work, step by step, for the window to run in its order.
class UpdateInstaller {
public:
    UpdateInstaller(UpdaterPaths paths, UpdateLog log, FileOps& ops);

    // The main program's executable file name on this system.
    static QString MainProgramName();

    const UpdaterPaths& Paths() const { return m_paths; }

    // Logs the program folder and the data root.
    void LogFolders() const;
    // Deletes what earlier updates parked under a ".utmp" name anywhere below the program folder.
    void RemoveLeftovers() const;
    // True while a main program runs, whose files must not be replaced under it.
    bool MainProgramRunning() const;
    // Installs every package recorded in the hand-over file, deletes the packages and the file
    // and starts the main program again without waiting for it. Returns false, having changed
    // nothing, when there is no hand-over file to read.
    bool InstallAndRestart() const;

private:
    void InstallPackage(const QString& package) const;

    UpdaterPaths m_paths;
    UpdateLog m_log;
    FileOps& m_ops;
};
