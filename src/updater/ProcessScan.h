#pragma once

#include <QString>

namespace ProcessScan {

// True when a process that this user may inspect runs the executable at executablePath (links
// resolved on both sides). Only a copy started from that very file holds the files an update
// replaces; a copy installed elsewhere, or a test's stand-in in its own folder, does not count.
bool IsRunning(const QString& executablePath);

} // namespace ProcessScan
