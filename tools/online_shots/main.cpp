// qrvn_online_shots DIR: saves pictures of the sign-in window (idle and waiting), the feedback
// window (empty, filled, sending), the update download window (under way and failed) and the
// updater's window into DIR, then quits. Nothing leaves the machine: the services it names are
// local sockets that never answer, and its data lives in a temporary folder. Run it under a real X
// server for real fonts: xvfb-run -a -s "-screen 0 1366x768x24" build/bin/qrvn_online_shots DIR
#include "AccountStore.h"
#include "CLoginDialog.h"
#include "CmvkUpdateDlg.h"
#include "DownloadProgress.h"
#include "Envelope.h"
#include "UpdateDownloadDlg.h"
#include "feedback_Dlg.h"
#include "xedit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

int g_failures = 0;

void Save(QWidget* window, const QString& dir, const QString& name)
{
    QApplication::processEvents();
    const QString path = QDir(dir).filePath(name);
    const bool ok = window->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    if (!ok)
        ++g_failures;
}

// Lets timers and the window system catch up.
void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

std::string SilentBaseUrl(const QTcpServer& server)
{
    return "http://127.0.0.1:" + std::to_string(server.serverPort());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    qsizetype at = args.indexOf(QStringLiteral("--screenshots"));
    const QString dir = at >= 0 && at + 1 < args.size() ? args[at + 1]
                        : args.size() > 1               ? args[1]
                                                        : QString();
    if (dir.isEmpty()) {
        std::fprintf(stderr, "usage: qrvn_online_shots [--screenshots] DIR\n");
        return 2;
    }
    QDir().mkpath(dir);
    QTemporaryDir data;
    // A service that takes the connection and never answers: the windows wait on it.
    QTcpServer silent;
    if (!data.isValid() || !silent.listen(QHostAddress::LocalHost)) {
        std::fprintf(stderr, "qrvn_online_shots: no temporary folder or local port\n");
        return 1;
    }

    AccountStore::OpenAccountStore(data.path());
    const std::string digest = Envelope::Md5HexUpper("demo123");
    AccountStore::SaveAccount(AccountStore::DatabasePath, "demo", digest, 0);
    AccountStore::SaveAccount(AccountStore::DatabasePath, "营销部-小王", "", 0);

    {
        CLoginDialog login(nullptr, SilentBaseUrl(silent), QStringLiteral("http://127.0.0.1"));
        login.show();
        Wait(300);
        Save(&login, dir, QStringLiteral("login.png"));
        static_cast<QAbstractButton*>(login.ChildById(CLoginDialog::IDC_SIGN_IN))->click();
        Wait(400);
        Save(&login, dir, QStringLiteral("login-waiting.png"));
    }
    {
        feedback_Dlg feedback(nullptr, SilentBaseUrl(silent));
        feedback.show();
        Wait(200);
        Save(&feedback, dir, QStringLiteral("feedback.png"));
        static_cast<xedit*>(feedback.ChildById(feedback_Dlg::IDC_CONTENT))
            ->SetText(QStringLiteral("导出的关键词在记事本里显示为乱码，\n请问应该怎么设置？"));
        static_cast<QComboBox*>(feedback.ChildById(feedback_Dlg::IDC_CONTACT_KIND))
            ->setCurrentIndex(4);
        static_cast<xedit*>(feedback.ChildById(feedback_Dlg::IDC_CONTACT))
            ->SetText(QStringLiteral("xiaowang@example.com"));
        Wait(100);
        Save(&feedback, dir, QStringLiteral("feedback-filled.png"));
        static_cast<QAbstractButton*>(feedback.ChildById(feedback_Dlg::IDC_SUBMIT))->click();
        Wait(200);
        Save(&feedback, dir, QStringLiteral("feedback-sending.png"));
    }
    {
        Json::Value reply(Json::objectValue);
        reply["status"] = "1";
        reply["canupdate"] = "1";
        reply["newversion"] = "1.0.3.0";
        reply["updateurl"] = SilentBaseUrl(silent) + "/packages/QRVNassistant-1.0.3.0.zip";
        UpdateDownloadDlg download(18, reply, data.filePath("download"), data.path());
        download.show();
        // Figures of a download a third of the way through a 12.5 MB package.
        DownloadProgress.totalBytes = 13107200;
        for (int step = 1; step <= 6; ++step) {
            DownloadProgress.doneBytes = step * 728000;
            Wait(500);
        }
        Save(&download, dir, QStringLiteral("update-download.png"));
    }
    {
        UpdateDownloadDlg failed(18, Json::Value(Json::objectValue), data.filePath("download"),
                                 data.path());
        failed.show();
        Wait(700);
        Save(&failed, dir, QStringLiteral("update-download-failed.png"));
    }
    {
        const QString programFolder = data.filePath("program");
        QDir().mkpath(programFolder);
        CmvkUpdateDlg updater({UpdaterPaths(programFolder, data.filePath("documents")),
                               data.filePath("log"), std::chrono::milliseconds(60000),
                               std::chrono::milliseconds(0)});
        updater.show();
        Wait(300);
        Save(&updater, dir, QStringLiteral("updater.png"));
    }
    return g_failures == 0 ? 0 : 1;
}
