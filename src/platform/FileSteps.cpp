#include "FileSteps.h"

namespace platform {

Replacement ReplaceInUse(const std::string& source, const std::string& target, FileSteps& steps)
{
    // In one step where possible, so that an update stopped at any moment never leaves a program
    // file missing.
    if (steps.Replace(source, target))
        return Replacement::Replaced;
    // Windows will not overwrite or delete a running program, but it will rename it.
    const std::string parked = target + kParkedSuffix;
    steps.Remove(parked);
    steps.Rename(target, parked);
    return steps.Move(source, target) ? Replacement::Parked : Replacement::Failed;
}

} // namespace platform
