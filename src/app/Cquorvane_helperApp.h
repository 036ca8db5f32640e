#pragma once

#include "AppPaths.h"
#include "CNetworkClient.h"
#include "InstallKind.h"
#include "TemplateStore.h"
#include "UpdateCheck.h"

#include <QFuture>
#include <QThreadPool>

#include <atomic>
#include <string>

class StartupSplash;

// The program from start to end: refuses a second copy, lays out the data folders, loads the
// templates, reports the start of use, cleans up after an update, asks for a newer version,
// opens the account store, hands over to the updater or runs the main window, and reports the
// end of use.
class Cquorvane_helperApp {
public:
    // The end report's own limit, and so the most that the process outlives its last window:
    // an updater waiting for the program to end must never be kept waiting for long.
    static constexpr long kExitReportSeconds = 3;
    // How long start-up waits on the update check before it offers "跳过".
    static constexpr int kOfferSkipAfterMs = 3000;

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
    // The client of the end report; the start report has its own on its worker.
    CNetworkClient m_client;
    std::string m_macList;
    // Requests that start-up leaves under way: none of them may hold up the end. A set flag
    // ends its request within about a second.
    QFuture<std::string> m_startReport; // its result: the id the end report names
    std::atomic<bool> m_stopStartReport{false};
    QFuture<UpdateCheck::Result> m_updateCheck;
    std::atomic<bool> m_stopUpdateCheck{false};
    // Their threads, apart from the shared pool, so that a service that keeps them waiting never
    // holds up an expansion or an import.
    QThreadPool m_requests;
};
