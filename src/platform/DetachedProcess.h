#pragma once

#include <string>
#include <vector>

// Starting a program that outlives its starter. Texts are UTF-8.
namespace platform {

// Starts program (a full path) with arguments, in workingFolder (the current one when empty),
// without waiting for it; the new process is not the starter's child and keeps running when the
// starter ends. False when it could not be started.
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& workingFolder);

// This program's arguments after its own name. On Windows they are read from the wide command
// line, so that every character survives whatever the code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);

} // namespace platform
