#pragma once

#include "InstallKind.h"

#include <QString>
#include <QStringList>

#include <string>

// The files and process start that hand a downloaded package over to the updater.
namespace UpdateHandOver {

// Starts the updater; the interface lets tests see the start without running a program.
class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    // Starts programFolder's updater with no arguments and programFolder as working folder.
    virtual void StartUpdater(const QString& programFolder) = 0;
};

// Starts the sibling executable "Update" (Update.exe on Windows), detached.
class DetachedProcessStarter : public ProcessStarter {
public:
    void StartUpdater(const QString& programFolder) override;
};

// The updater's own files that it could not replace while running, and a stale record.
QStringList LeftoverNames();

// Deletes the leftovers from the program folder; missing files are fine.
void CleanUpLeftovers(const QString& programFolder);

// Writes the package path (UTF-8 in, GBK in the file, no terminator) to update.txt in the data
// root; false when it cannot be written.
bool WriteUpdateRecord(const QString& dataRoot, const std::string& packagePathUtf8);

// When update.txt in the data root can be read and this kind of copy uses the updater: makes the
// program folder current, starts the updater and returns true (the caller then ends without its
// main window). A system package's copy leaves the record to the copy that wrote it.
bool StartUpdaterIfPending(const QString& dataRoot, const QString& programFolder,
                           ProcessStarter& starter, const InstallKind& kind);

} // namespace UpdateHandOver
