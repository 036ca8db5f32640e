#pragma once

#include "AppPaths.h"
#include "TemplateStore.h"

// The program from start to end: refuses a second copy, lays out the data folders, loads the
// templates, opens the account store, runs the main window and ends when it closes.
class Cquorvane_helperApp {
public:
    // Start-up, the main window's loop and the exit steps; the process's exit code.
    int Run();

    const AppPaths& Paths() const { return m_paths; }
    TemplateStore& Templates() { return m_templates; }

private:
    AppPaths m_paths;
    TemplateStore m_templates;
};
