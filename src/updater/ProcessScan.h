#pragma once

#include <QString>

namespace ProcessScan {

// True when a process that this user may inspect runs an executable whose file name is
// fileName (case-sensitive), wherever that executable lies.
bool IsRunning(const QString& fileName);

} // namespace ProcessScan
