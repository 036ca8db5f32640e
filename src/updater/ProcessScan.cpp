#include "ProcessScan.h"

#include "ProcessList.h"

namespace ProcessScan {

bool IsRunning(const QString& executablePath)
{
    return platform::IsExecutableRunning(executablePath.toStdString());
}

} // namespace ProcessScan
