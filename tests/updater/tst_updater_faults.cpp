// The updater as users meet it when things go wrong: killed at any point of its work, and a data
// root on another file system than the program folder. The next start of the program is what the
// main program's start-up will call, UpdateHandOver::StartUpdaterIfPending, with the real Update.
#include "Gbk.h"
#include "TestDisk.h"
#include "TestFiles.h"
#include "UpdateHandOver.h"
#include "UpdateInstaller.h"
#include "UpdaterSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

namespace {

// The new main program: the stand-in with bytes appended, which a program ignores.
const QByteArray kNewMark = "\nversion 2";

// What the user has in the program folder, with the main program shown by its version.
Tree ProgramState(const UpdaterSandbox& box)
{
    Tree tree = UpdaterSandbox::ReadTree(
        box.ProgramFolder(), {UpdateInstaller::MainProgramName(), "Update", "started.txt", "log"});
    const QByteArray main =
        TestFiles::ReadAll(box.ProgramFolder() + u'/' + UpdateInstaller::MainProgramName());
    tree.insert(UpdateInstaller::MainProgramName(), main.endsWith(kNewMark) ? "main 2" : "main 1");
    return tree;
}

const Tree kOld{
    {"QRVN.db", "user"}, {"a.txt", "a 1"}, {"skin/x.png", "x 1"}, {"QRVNassistant", "main 1"}};
const Tree kMixed{
    {"QRVN.db", "user"}, {"a.txt", "a 2"}, {"skin/x.png", "x 1"}, {"QRVNassistant", "main 2"}};
const Tree kNew{
    {"QRVN.db", "user"}, {"a.txt", "a 2"}, {"skin/x.png", "x 2"}, {"QRVNassistant", "main 2"}};

// A program folder with the stand-in main program and the real updater, and a package recorded
// in update.txt.
QString Prepare(const UpdaterSandbox& box)
{
    const QString updater = qEnvironmentVariable("QRVN_BIN_DIR") + u"/Update"_qs;
    if (!QFile::copy(updater, box.ProgramFolder() + u"/Update"_qs) || !box.InstallStandIn())
        return {};
    UpdaterSandbox::WriteTree(box.ProgramFolder(),
                              {{"QRVN.db", "user"}, {"a.txt", "a 1"}, {"skin/x.png", "x 1"}});
    const QString newMain = box.Root() + u"/new-main"_qs;
    if (!QFile::copy(UpdaterSandbox::StandInPath(), newMain))
        return {};
    QFile append(newMain);
    if (!append.open(QIODevice::Append))
        return {};
    append.write(kNewMark);
    append.close();
    const QString package = box.MakePackage(
        "p.zip", {{"a.txt", "a 2"}, {"skin/x.png", "x 2"}, {"QRVN.db", "from package"}},
        {{UpdateInstaller::MainProgramName(), newMain}});
    TestFiles::WriteAll(box.HandOverFile(), Gbk::Encode(package));
    box.UseAsHome();
    return package;
}

// The next start of the program: it starts the updater when update.txt is there, and the updater
// restarts the (stand-in) main program when done. True when the updater was started.
bool NextStart(const UpdaterSandbox& box)
{
    const QString current = QDir::currentPath();
    UpdateHandOver::DetachedProcessStarter starter;
    const bool started = UpdateHandOver::StartUpdaterIfPending(
        box.DataRoot(), box.ProgramFolder(), starter, InstallKind::Detect(box.ProgramFolder()));
    QDir::setCurrent(current);
    return started;
}

} // namespace

class TestUpdaterFaults : public QObject {
    Q_OBJECT
private slots:
    void killed_data();
    void killed();
    void otherFileSystem_data();
    void otherFileSystem();
};

void TestUpdaterFaults::killed_data()
{
    QTest::addColumn<QStringList>("point"); // before|after, file operation, path suffix, count
    QTest::addColumn<Tree>("left");         // the program folder right after the kill
    QTest::addColumn<bool>("pending");      // update.txt still there
    QTest::addColumn<bool>("package");      // the package still there

    QTest::newRow("before anything")
        << QStringList{"before", "RemoveFolder", "/download/temp", "1"} << kOld << true << true;
    QTest::newRow("package unpacked, nothing replaced")
        << QStringList{"before", "ReplaceFile", "", "1"} << kOld << true << true;
    QTest::newRow("half replaced")
        << QStringList{"before", "ReplaceFile", "/skin/x.png", "1"} << kMixed << true << true;
    QTest::newRow("all replaced, temporary folder still there")
        << QStringList{"before", "RemoveFolder", "/download/temp", "2"} << kNew << true << true;
    QTest::newRow("temporary folder gone, package still there")
        << QStringList{"before", "RemoveFile", "/p.zip", "1"} << kNew << true << true;
    QTest::newRow("package gone, update.txt still there")
        << QStringList{"after", "RemoveFile", "/p.zip", "1"} << kNew << true << false;
    QTest::newRow("update.txt gone, program not restarted")
        << QStringList{"after", "RemoveFile", "/update.txt", "1"} << kNew << false << false;
}

void TestUpdaterFaults::killed()
{
    QFETCH(QStringList, point);
    QFETCH(Tree, left);
    QFETCH(bool, pending);
    QFETCH(bool, package);

    UpdaterSandbox box;
    QVERIFY(box.IsValid());
    const QString packagePath = Prepare(box);
    QVERIFY(!packagePath.isEmpty());

    QProcess updater;
    updater.start(QStringLiteral(QRVN_INTERRUPTED_PATH),
                  QStringList{box.ProgramFolder(), box.DocumentsFolder(), box.LogFolder()} + point);
    QVERIFY(updater.waitForFinished(30000));
    QCOMPARE(updater.exitStatus(), QProcess::CrashExit); // killed where it was meant to be

    // What the user is left with: the program folder is never without its main program.
    QCOMPARE(ProgramState(box), left);
    QVERIFY(
        QFileInfo(box.ProgramFolder() + u'/' + UpdateInstaller::MainProgramName()).isExecutable());
    QCOMPARE(QFileInfo::exists(box.HandOverFile()), pending);
    QCOMPARE(QFileInfo::exists(packagePath), package);
    QVERIFY(box.StandInStarts().isEmpty());

    // The next start finishes the work: with update.txt there it runs the updater again, which
    // installs what is left to install and starts the new main program.
    QCOMPARE(NextStart(box), pending);
    if (pending)
        QTRY_COMPARE_WITH_TIMEOUT(box.StandInStarts(), QStringList{box.ProgramFolder()}, 30000);
    QCOMPARE(ProgramState(box), kNew);
    QTRY_VERIFY(!QFileInfo::exists(box.HandOverFile()));
    QVERIFY(!QFileInfo::exists(packagePath));
    QVERIFY(!QFileInfo::exists(box.DownloadFolder() + u"/temp"_qs));
}

void TestUpdaterFaults::otherFileSystem_data()
{
    QTest::addColumn<bool>("madeOnWindows");
    QTest::newRow("package made with Unix permissions") << false;
    QTest::newRow("package made on Windows, no permissions") << true;
}

// The download folder on a tmpfs of its own, the program folder not: every file crosses file
// systems, and the main program must still be a program afterwards, so that the restart works.
void TestUpdaterFaults::otherFileSystem()
{
    QFETCH(bool, madeOnWindows);
    TestDisk disk(64 << 20);
    QVERIFY(disk.IsValid());
    UpdaterSandbox box(disk.Path());
    QVERIFY(box.IsValid());
    struct stat program {
    }, documents{};
    if (::stat(QFile::encodeName(box.ProgramFolder()).constData(), &program) != 0 ||
        ::stat(QFile::encodeName(box.DocumentsFolder()).constData(), &documents) != 0 ||
        program.st_dev == documents.st_dev)
        QSKIP("a file system of its own needs a tmpfs mount (root)");

    const QString updater = qEnvironmentVariable("QRVN_BIN_DIR") + u"/Update"_qs;
    QVERIFY(QFile::copy(updater, box.ProgramFolder() + u"/Update"_qs));
    QVERIFY(box.InstallStandIn());
    QVERIFY(QFile::setPermissions(box.ProgramFolder() + u'/' + UpdateInstaller::MainProgramName(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::ExeOther));
    const QByteArray newMain = TestFiles::ReadAll(UpdaterSandbox::StandInPath()) + kNewMark;
    const QString package =
        madeOnWindows ? box.MakeRawPackage("p.zip",
                                           {{UpdateInstaller::MainProgramName().toUtf8(), newMain},
                                            {"skin/new.png", "png"}},
                                           true)
                      : box.MakePackage(
                            "p.zip", {{"skin/new.png", "png"}},
                            {{UpdateInstaller::MainProgramName(), UpdaterSandbox::StandInPath()}});
    QVERIFY(!package.isEmpty());
    TestFiles::WriteAll(box.HandOverFile(), Gbk::Encode(package));
    box.UseAsHome();

    QVERIFY(NextStart(box));
    QTRY_COMPARE_WITH_TIMEOUT(box.StandInStarts(), QStringList{box.ProgramFolder()}, 30000);
    const QString main = box.ProgramFolder() + u'/' + UpdateInstaller::MainProgramName();
    QCOMPARE(TestFiles::ReadAll(main),
             madeOnWindows ? newMain : TestFiles::ReadAll(UpdaterSandbox::StandInPath()));
    QCOMPARE(QFileInfo(main).permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther),
             QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    QCOMPARE(TestFiles::ReadAll(box.ProgramFolder() + u"/skin/new.png"_qs), QByteArray("png"));
    // Nothing of a copy between file systems is left behind.
    QCOMPARE(
        UpdaterSandbox::ReadTree(box.ProgramFolder(), {"log"}).keys(),
        (QStringList{UpdateInstaller::MainProgramName(), "Update", "skin/new.png", "started.txt"}));
}

QTEST_GUILESS_MAIN(TestUpdaterFaults)
#include "tst_updater_faults.moc"
