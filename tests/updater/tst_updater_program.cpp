#include "CmvkUpdateDlg.h"
#include "Gbk.h"
#include "TestFiles.h"
#include "UpdateInstaller.h"
#include "UpdaterSandbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// What a message box said before it was answered.
struct SeenMessage {
    QString title;
    QString text;
    int buttons = 0;
};

// Answers every message box that opens with its first button, remembering what it said.
class MessageAnswerer : public QObject {
public:
    explicit MessageAnswerer(QObject* parent)
        : QObject(parent)
    {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            m_seen.append({box->windowTitle(), box->text(), int(box->buttons().size())});
            box->buttons().first()->click();
        });
        timer->start(20);
    }
    const QList<SeenMessage>& Seen() const { return m_seen; }

private:
    QList<SeenMessage> m_seen;
};

} // namespace

class TestUpdaterProgram : public QObject {
    Q_OBJECT
private slots:
    void window_data();
    void window();
    void updateProgram();
};

void TestUpdaterProgram::window_data()
{
    // When the main program started before the updater ends: -1 never started, -2 never ends.
    QTest::addColumn<int>("mainProgramEndsAfterMs");

    QTest::newRow("main program still running: refused") << -2;
    QTest::newRow("main program ending meanwhile: waited for, installed") << 800;
    QTest::newRow("main program ended: installed") << -1;
}

void TestUpdaterProgram::window()
{
    QFETCH(int, mainProgramEndsAfterMs);
    const bool refused = mainProgramEndsAfterMs == -2;

    UpdaterSandbox box;
    QVERIFY(box.IsValid());
    QVERIFY(box.InstallStandIn());
    UpdaterSandbox::WriteTree(box.ProgramFolder(), {{"a.txt", "old"}, {"Update.utmp", "older"}});
    const QString package = box.MakePackage("p.zip", {{"a.txt", "new"}});
    QVERIFY(!package.isEmpty());
    TestFiles::WriteAll(box.HandOverFile(), Gbk::Encode(package));

    QProcess mainProgram;
    const QString stay = box.ProgramFolder() + "/stay";
    if (mainProgramEndsAfterMs != -1) {
        TestFiles::WriteAll(stay, "");
        mainProgram.start(box.ProgramFolder() + "/" + UpdateInstaller::MainProgramName());
        QVERIFY(mainProgram.waitForStarted());
        QTRY_COMPARE(box.StandInStarts().size(), 1);
        if (!refused)
            QTimer::singleShot(mainProgramEndsAfterMs, [stay] { QFile::remove(stay); });
    }

    CmvkUpdateDlg dialog({box.Paths(), box.LogFolder(), std::chrono::milliseconds(0),
                          std::chrono::milliseconds(0), std::chrono::milliseconds(3000)});
    QSignalSpy ended(&dialog, &CmvkUpdateDlg::WorkEnded);
    MessageAnswerer answerer(this);
    auto* text = dialog.findChild<QLabel*>();
    QVERIFY(text);
    QCOMPARE(text->text(), QString("Morvik正在升级，请稍候......"));
    dialog.show();
    QVERIFY(text->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);

    // Leftovers go in either case.
    QVERIFY(!QFileInfo::exists(box.ProgramFolder() + "/Update.utmp"));
    const QStringList folders{box.ProgramFolder(), box.DataRoot()};
    if (refused) {
        QCOMPARE(answerer.Seen().size(), 1);
        QCOMPARE(answerer.Seen().front().text,
                 QString("系统需要升级，请先关闭正在运行的Quorvane程序!"));
        QCOMPARE(answerer.Seen().front().title, QString("Update"));
        QCOMPARE(answerer.Seen().front().buttons, 1);
        // Everything stays for the next attempt.
        QVERIFY(QFileInfo::exists(box.HandOverFile()));
        QVERIFY(QFileInfo::exists(package));
        QCOMPARE(UpdaterSandbox::ReadTree(box.ProgramFolder()).value("a.txt"), QByteArray("old"));
        QCOMPARE(box.LogEntries(), folders);
        QCOMPARE(box.StandInStarts().size(), 1);
        QVERIFY(QFile::remove(stay));
        QVERIFY(mainProgram.waitForFinished());
    } else {
        QCOMPARE(answerer.Seen().size(), 0);
        QVERIFY(!dialog.isVisible());
        QVERIFY(!text->isVisibleTo(&dialog));
        QVERIFY(!QFileInfo::exists(box.HandOverFile()));
        QVERIFY(!QFileInfo::exists(package));
        QCOMPARE(UpdaterSandbox::ReadTree(box.ProgramFolder()).value("a.txt"), QByteArray("new"));
        QCOMPARE(box.LogEntries().mid(0, 3), folders + QStringList{box.HandOverFile()});
        QCOMPARE(box.LogEntries().last(), QString("启动程序"));
        // The first start, if any, and the one after the update.
        QTRY_COMPARE(box.StandInStarts().size(), mainProgramEndsAfterMs == -1 ? 1 : 2);
        QCOMPARE(box.StandInStarts().last(), box.ProgramFolder());
        mainProgram.waitForFinished();
    }
}

// The real program, as the main program starts it: no arguments, the program folder as its
// working folder, the data root below the user's documents folder. Its package replaces the
// running updater itself and the main program, which must still start afterwards.
void TestUpdaterProgram::updateProgram()
{
    UpdaterSandbox box;
    QVERIFY(box.IsValid());
    const QString updater = qEnvironmentVariable("QRVN_BIN_DIR") + "/Update";
    QVERIFY2(QFileInfo(updater).isExecutable(), qPrintable(updater));
    QVERIFY(QFile::copy(updater, box.ProgramFolder() + "/Update"));
    QVERIFY(box.InstallStandIn());
    QVERIFY(QDir().mkpath(box.ProgramFolder() + "/log"));
    UpdaterSandbox::WriteTree(
        box.ProgramFolder(),
        {{"QRVN.db", "user data"}, {"skin/old.png", "stays"}, {"ZLib.so.utmp", "left over"}});
    const QString package =
        box.MakePackage("升级包.zip",
                        {{"Update", "updater 2"},
                         {"QRVN.db", "from package"},
                         {"Thumbs.db", "thumbs"},
                         {"skin/top_close.png", "png 2"},
                         {"skin/deep/nested/a.txt", "a 2"}},
                        {{UpdateInstaller::MainProgramName(), UpdaterSandbox::StandInPath()}});
    QVERIFY(!package.isEmpty());
    TestFiles::WriteAll(box.HandOverFile(), Gbk::Encode(package));
    // The documents folder comes from the XDG user folders below HOME.
    UpdaterSandbox::WriteTree(
        box.Root(), {{".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/documents\"\n"}});

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", box.Root());
    env.insert("XDG_CONFIG_HOME", box.Root() + "/.config");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(box.ProgramFolder());
    process.start(box.ProgramFolder() + "/Update", {});
    QVERIFY(process.waitForStarted());
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);

    QTRY_COMPARE_WITH_TIMEOUT(box.StandInStarts(), QStringList{box.ProgramFolder()}, 10000);
    QCOMPARE(UpdaterSandbox::ReadTree(box.ProgramFolder(),
                                      {UpdateInstaller::MainProgramName(), "started.txt", "log"}),
             (Tree{{"Update", "updater 2"},
                   {"QRVN.db", "user data"},
                   {"skin/old.png", "stays"},
                   {"skin/top_close.png", "png 2"},
                   {"skin/deep/nested/a.txt", "a 2"}}));
    QVERIFY(!QFileInfo::exists(box.HandOverFile()));
    QCOMPARE(UpdaterSandbox::ReadTree(box.DownloadFolder()), Tree{});

    const QString temp = box.DownloadFolder() + "/temp";
    const QStringList expectedLog{box.ProgramFolder(),
                                  box.DataRoot(),
                                  box.HandOverFile(),
                                  "读取文本内容：",
                                  package,
                                  "替换文件",
                                  temp,
                                  "替换文件",
                                  box.ProgramFolder(),
                                  "删除文件文件",
                                  temp,
                                  "删除文件文件",
                                  package,
                                  box.HandOverFile(),
                                  "启动程序"};
    QCOMPARE(box.LogEntries(box.ProgramFolder() + "/log"), expectedLog);
}

QTEST_MAIN(TestUpdaterProgram)
#include "tst_updater_program.moc"
