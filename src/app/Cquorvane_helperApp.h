#pragma once

#include "AppPaths.h"
#include "CNetworkClient.h"
#include "InstallKind.h"
#include "TemplateStore.h"

#include <string>

class StartupSplash;

// The program from start to end: refuses a second copy, lays out the data folders, loads the
// templates, reports the start of use, cleans up after an update, asks for a newer version,
// opens the account store, hands over to the updater or runs the main window, and reports the
// end of use.
class Cquorvane_helperApp {
public:
    static constexpr long kExitReportSeconds = 10;

    // Start-up, the main window's loop and the exit steps; the process's exit code.
    int Run();

    const AppPaths& Paths() const { return m_paths; }
    TemplateStore& Templates() { return m_templates; }

private:
    enum class UpdateStep { GoOn, Forced };
    UpdateStep CheckForUpdate(StartupSplash& splash);
    void RunMainWindow();
    void SendExitNotification();

    AppPaths m_paths;
    InstallKind m_install;
    TemplateStore m_templates;
    // The client of the start and end reports; one request at a time.
    CNetworkClient m_client;
    std::string m_macList;
    std::string m_startId; // kept from the start report's reply for the end report
};
