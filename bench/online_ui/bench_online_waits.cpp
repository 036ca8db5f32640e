// How long the user waits, and whether the window stays alive, when the maker's services are up,
// refuse connections, or take the connection and never answer.
// Usage: bench_online_waits [--stuck]   (--stuck lets the sign-in and the feedback wait out
// their full 120 s limit)
// Prints figures; asserts nothing. Run it on the offscreen platform or under a real X server.
#include "AccountStore.h"
#include "CLoginDialog.h"
#include "Envelope.h"
#include "UpdateCheck.h"
#include "feedback_Dlg.h"
#include "xedit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

struct Services {
    std::string up;
    std::string refusing;
    std::string silent;
};

// Runs the event loop until done() or the limit; returns the milliseconds it took, and the
// longest the loop went without running a 10 ms timer (how frozen the window was).
struct Waited {
    qint64 ms = 0;
    qint64 longestStallMs = 0;
    bool finished = false;
};

Waited WaitUntil(const std::function<bool()>& done, qint64 limitMs)
{
    Waited w;
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        w.longestStallMs = std::max(w.longestStallMs, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    ticker.start(10);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done() || clock.elapsed() >= limitMs)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    w.ms = clock.elapsed();
    w.finished = done();
    return w;
}

// Closes every message box the outcome of a request brings, as the user would.
class MessageBoxCloser {
public:
    MessageBoxCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget();
                modal && modal->inherits("QMessageBox"))
                modal->close();
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

std::string RefusingBaseUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return "http://127.0.0.1:" + std::to_string(port);
}

void UpdateCheckRow(const char* label, const std::string& url, const QString& marker)
{
    QElapsedTimer clock;
    clock.start();
    UpdateCheck::CheckForUpdate(18, url, marker.toStdString());
    std::printf("  %-28s %9lld ms before the next window can open\n", label,
                static_cast<long long>(clock.elapsed()));
}

// A remembered account: the window opens with it and the user presses the sign-in button.
void SignInRow(const char* label, const std::string& url, qint64 limitMs)
{
    QElapsedTimer clock;
    clock.start();
    CLoginDialog dialog(nullptr, url);
    MessageBoxCloser closer;
    dialog.show();
    QApplication::processEvents();
    const qint64 shown = clock.elapsed();
    static_cast<QAbstractButton*>(dialog.ChildById(CLoginDialog::IDC_SIGN_IN))->click();
    const Waited w = WaitUntil(
        [&] { return dialog.result() == QDialog::Accepted || !dialog.IsSigningIn(); }, limitMs);
    std::printf("  %-28s window shown after %4lld ms; attempt %s after %7lld ms; longest "
                "freeze %lld ms\n",
                label, static_cast<long long>(shown),
                dialog.result() == QDialog::Accepted ? "accepted"
                : w.finished                         ? "ended"
                                                     : "still waiting",
                static_cast<long long>(w.ms), static_cast<long long>(w.longestStallMs));
    signedIn = false;
}

void FeedbackRow(const char* label, const std::string& url, qint64 limitMs)
{
    feedback_Dlg dialog(nullptr, url);
    dialog.show();
    static_cast<xedit*>(dialog.ChildById(feedback_Dlg::IDC_CONTENT))->SetText("bench");
    static_cast<xedit*>(dialog.ChildById(feedback_Dlg::IDC_CONTACT))->SetText("10001");
    MessageBoxCloser closer;
    static_cast<QAbstractButton*>(dialog.ChildById(feedback_Dlg::IDC_SUBMIT))->click();
    const Waited w = WaitUntil([&] { return !dialog.IsSubmitting(); }, limitMs);
    std::printf("  %-28s %s after %7lld ms; longest freeze %lld ms\n", label,
                w.finished ? "answered" : "still sending", static_cast<long long>(w.ms),
                static_cast<long long>(w.longestStallMs));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool stuck = app.arguments().contains(QStringLiteral("--stuck"));
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath("qrvn-services");

    QTemporaryDir dir;
    if (QProcess::execute(
            program, {"add-account", "--data", dir.filePath("data"), "demo", "demo123"}) != 0) {
        std::fprintf(stderr, "cannot run %s\n", qPrintable(program));
        return 1;
    }
    QProcess server;
    server.start(program, {"serve", "--data", dir.filePath("data"), "--listen", "127.0.0.1:0"});
    QString base;
    while (base.isEmpty() && server.waitForReadyRead(10000)) {
        const auto match = QRegularExpression("listening on (\\S+)")
                               .match(QString::fromUtf8(server.readAllStandardOutput()));
        if (match.hasMatch())
            base = match.captured(1);
    }
    QTcpServer silentServer;
    if (base.isEmpty() || !silentServer.listen(QHostAddress::LocalHost)) {
        std::fprintf(stderr, "reference services or the silent port did not start\n");
        return 1;
    }
    const Services s{base.toStdString(), RefusingBaseUrl(),
                     "http://127.0.0.1:" + std::to_string(silentServer.serverPort())};

    AccountStore::OpenAccountStore(dir.path());
    AccountStore::SaveAccount(AccountStore::DatabasePath, "demo", Envelope::Md5HexUpper("demo123"),
                              1);
    const QString marker = dir.filePath("mvk.txt");

    std::printf("update check at start-up (blocks the start before any window):\n");
    UpdateCheckRow("download service up", s.up, marker);
    UpdateCheckRow("refusing connections", s.refusing, marker);
    UpdateCheckRow("never answering", s.silent, marker);

    std::printf("sign-in window, a remembered account signing in (request on its worker):\n");
    SignInRow("account service up", s.up, 20000);
    SignInRow("refusing connections", s.refusing, 20000);
    SignInRow("never answering", s.silent, stuck ? 200000 : 3000);

    std::printf("feedback submission (post on its worker):\n");
    FeedbackRow("feedback service up", s.up, 20000);
    FeedbackRow("refusing connections", s.refusing, 20000);
    FeedbackRow("never answering", s.silent, stuck ? 200000 : 3000);

    server.terminate();
    server.waitForFinished(10000);
    return 0;
}
