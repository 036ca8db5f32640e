#include "Cquorvane_helperApp.h"

#include "AccountStore.h"
#include "AppMessageBox.h"
#include "CLoginDialog.h"
#include "Cquorvane_helperDlg.h"
#include "MachineInfo.h"
#include "ModalDialog.h"
#include "OnlineConfig.h"
#include "OpenUrlInBrowser.h"
#include "ProductInfo.h"
#include "SingleInstance.h"
#include "SkinImage.h"
#include "StartupSplash.h"
#include "UpdateCheck.h"
#include "UpdateDownloadDlg.h"
#include "UpdateHandOver.h"
#include "UsageNotice.h"

#include <QApplication>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace {
const QString kCheckingUpdate = QStringLiteral("正在检查更新");
} // namespace

int Cquorvane_helperApp::Run()
{
    // Nothing is created or touched before this check.
    auto instance = std::make_unique<SingleInstance>();
    if (!instance->TryAcquire()) {
        AppMessageBox::Show(nullptr, SingleInstance::kAlreadyRunningMessage);
        return 0;
    }

    m_paths = AppPaths::FromSystem();
    m_paths.CreateFolders();
    AppPaths::Install(m_paths);
    SkinImage::SetFolder(m_paths.skinFolder);
    m_templates.Load(m_paths.configFolder);

    // The start report goes out now; its reply, the id the end report names, is only needed at
    // the end, so a silent account service never holds up the start.
    m_macList = MachineInfo::GetMacAddressList().toStdString();
    // The start report and the update check side by side, whatever the number of processors.
    m_requests.setMaxThreadCount(2);
    m_startReport = QtConcurrent::run(&m_requests, [this] {
        CNetworkClient client;
        client.m_cancel = &m_stopStartReport;
        return UsageNotice::SendStartNotification(client, OnlineConfig::kAccountServiceUrl,
                                                  m_macList, ProductInfo::kVersion);
    });

    UpdateHandOver::CleanUpLeftovers(m_paths.programFolder);
    m_install = InstallKind::Detect(m_paths.programFolder);
    // The update check is waited for on a worker while a small window says so; after a while the
    // user may skip it.
    StartupSplash splash;
    const UpdateStep update = CheckForUpdate(splash);

    CNetworkClient::InitTlsLocks();
    const QString storeMessage = AccountStore::OpenAccountStore(m_paths.dataRoot);
    if (!storeMessage.isEmpty())
        AppMessageBox::Show(nullptr, storeMessage);

    UpdateHandOver::DetachedProcessStarter starter;
    const bool handedOver = UpdateHandOver::StartUpdaterIfPending(
        m_paths.dataRoot, m_paths.programFolder, starter, m_install);
    if (!handedOver && update == UpdateStep::GoOn)
        RunMainWindow();

    // A new start need not wait for the end report of this one.
    instance.reset();
    SendExitNotification();
    return 0;
}

Cquorvane_helperApp::UpdateStep Cquorvane_helperApp::CheckForUpdate(StartupSplash& splash)
{
    m_updateCheck = QtConcurrent::run(&m_requests, [this] {
        return UpdateCheck::CheckForUpdate(
            ProductInfo::kProductId, OnlineConfig::kDownloadServiceUrl,
            UpdateCheck::MarkerFilePath(m_paths.dataRoot), m_install, &m_stopUpdateCheck);
    });
    // Skipped, the check goes on as a failed one does: no update.
    UpdateCheck::Result result;
    if (splash.Wait(kCheckingUpdate, m_updateCheck, kOfferSkipAfterMs))
        result = m_updateCheck.result();
    else
        m_stopUpdateCheck = true;
    switch (result.outcome) {
    case UpdateCheck::Result::Outcome::NoUpdate:
        break;
    case UpdateCheck::Result::Outcome::Forced: {
        const QString site = QString::fromUtf8(OnlineConfig::kMakerSiteUrl);
        AppMessageBox::Show(nullptr, UpdateCheck::ForcedUpdateMessage(site));
        OpenUrlInBrowser(site);
        return UpdateStep::Forced;
    }
    case UpdateCheck::Result::Outcome::Offered: {
        UpdateDownloadDlg download(ProductInfo::kProductId, result.reply, m_paths.downloadFolder,
                                   m_paths.dataRoot, m_install);
        download.exec();
        break;
    }
    }
    return UpdateStep::GoOn;
}

void Cquorvane_helperApp::RunMainWindow()
{
    // The window is not run as a modal dialog: a modal dialog's loop ends when it is hidden,
    // and the tray icon hides and shows the window. Its end ends the program instead.
    Cquorvane_helperDlg window(m_templates, m_paths);
    window.SetSignInRunner([](QWidget* owner) {
        CLoginDialog signIn(owner);
        return ModalDialog::Run(signIn);
    });
    QObject::connect(&window, &QDialog::finished, qApp, &QCoreApplication::quit);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    window.ShowMaximised();
    QCoreApplication::exec();
}

void Cquorvane_helperApp::SendExitNotification()
{
    // The end report names the start report's id only if it has come by now, and goes out
    // without it otherwise: the start report is stopped, never waited for.
    const std::string startId = m_startReport.isFinished() ? m_startReport.result() : std::string();
    m_stopStartReport = true;
    m_stopUpdateCheck = true;
    m_client.m_connectTimeoutSeconds = kExitReportSeconds;
    m_client.m_timeoutSeconds = kExitReportSeconds;
    UsageNotice::SendExitNotification(m_client, OnlineConfig::kAccountServiceUrl, m_macList,
                                      startId);
    // Both have ended by now, or end within a moment of being stopped.
    m_startReport.waitForFinished();
    m_updateCheck.waitForFinished();
}
