#include "FileOps.h"
#include "Gbk.h"
#include "HandOverFile.h"
#include "TestFiles.h"
#include "UpdateInstaller.h"
#include "UpdateLog.h"
#include "UpdateWalks.h"
#include "UpdaterPaths.h"
#include "UpdaterSandbox.h"
#include "ZipExtract.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QtTest>

namespace {

// Makes chosen files behave like files in use on Windows: they cannot be deleted, but can be
// renamed, and stay in use under their new name.
class InUseFileOps : public FileOps {
public:
    explicit InUseFileOps(QSet<QString> inUse)
        : m_inUse(std::move(inUse))
    {
    }
    bool RemoveFile(const QString& path) override
    {
        return !m_inUse.contains(path) && FileOps::RemoveFile(path);
    }
    bool ReplaceFile(const QString& source, const QString& target) override
    {
        return !m_inUse.contains(target) && FileOps::ReplaceFile(source, target);
    }
    bool Rename(const QString& path, const QString& newPath) override
    {
        if (!FileOps::Rename(path, newPath))
            return false;
        if (m_inUse.remove(path))
            m_inUse.insert(newPath);
        return true;
    }

private:
    QSet<QString> m_inUse;
};

QStringList Prefixed(const QString& folder, const QStringList& names)
{
    QStringList paths;
    for (const QString& name : names)
        paths.append(folder + u'/' + name);
    return paths;
}

} // namespace

class TestUpdaterLibrary : public QObject {
    Q_OBJECT
private slots:
    void paths_data();
    void paths();
    void handOverLines_data();
    void handOverLines();
    void handOverMissing();
    void extract_data();
    void extract();
    void replaceWalk_data();
    void replaceWalk();
    void deleteWalk_data();
    void deleteWalk();
    void logLines_data();
    void logLines();
    void logWithoutFolder();
    void install_data();
    void install();
    void leftoversRemoved();
    void permissionsOfWindowsPackages();
    void runningMainProgramFound();
};

void TestUpdaterLibrary::paths_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("documents");
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("dataRoot");

    QTest::newRow("unix paths") << "/opt/qrvn/Update"
                                << "/home/u/Documents"
                                << "/opt/qrvn"
                                << "/home/u/Documents/QRVN";
#ifdef Q_OS_WIN
    QTest::newRow("back-slashes become forward slashes") << "C:\\Program Files\\QRVN\\Update.exe"
                                                         << "C:\\Users\\u\\Documents"
                                                         << "C:/Program Files/QRVN"
                                                         << "C:/Users/u/Documents/QRVN";
#else
    // Outside Windows a back-slash is an ordinary character of a file name.
    QTest::newRow("back-slash kept where it is no separator") << "/opt/q\\r/Update"
                                                              << "/home/u\\v"
                                                              << "/opt/q\\r"
                                                              << "/home/u\\v/QRVN";
#endif
    QTest::newRow("no documents folder: the program folder serves") << "/opt/qrvn/Update"
                                                                    << ""
                                                                    << "/opt/qrvn"
                                                                    << "/opt/qrvn";
    QTest::newRow("bare file name has no folder") << "Update"
                                                  << "/d"
                                                  << ""
                                                  << "/d/QRVN";
}

void TestUpdaterLibrary::paths()
{
    QFETCH(QString, executable);
    QFETCH(QString, documents);
    QFETCH(QString, programFolder);
    QFETCH(QString, dataRoot);

    const UpdaterPaths paths(UpdaterPaths::ProgramFolderOf(executable), documents);
    QCOMPARE(paths.ProgramFolder(), programFolder);
    QCOMPARE(paths.DataRoot(), dataRoot);
    QCOMPARE(paths.HandOverFile(), dataRoot + "/update.txt");
    QCOMPARE(paths.TempFolder(), dataRoot + "/download/temp");
}

void TestUpdaterLibrary::handOverLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("one path without line end")
        << QByteArray("/d/QRVN\\download/p.zip") << QStringList{"/d/QRVN\\download/p.zip"};
    QTest::newRow("two lines") << QByteArray("/a.zip\n/b.zip\n") << QStringList{"/a.zip", "/b.zip"};
    QTest::newRow("empty first line ignores the rest") << QByteArray("\n/a.zip\n") << QStringList{};
    QTest::newRow("empty line ends the list")
        << QByteArray("/a.zip\n\n/b.zip") << QStringList{"/a.zip"};
    QTest::newRow("CR stays part of the path")
        << QByteArray("/a.zip\r\n/b.zip\r\n") << QStringList{"/a.zip\r", "/b.zip\r"};
    QTest::newRow("GBK path") << Gbk::Encode(u"/文档/QRVN/download/升级.zip")
                              << QStringList{"/文档/QRVN/download/升级.zip"};
    QTest::newRow("line longer than 1023 bytes is taken whole")
        << QByteArray("/" + QByteArray(1500, 'x') + ".zip\n/b.zip")
        << QStringList{"/" + QString(1500, u'x') + ".zip", "/b.zip"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    // An unfinished GBK lead byte is a malformed character like any other, never nothing: a
    // line of it names no package instead of ending the list, and it stays part of a path.
    QTest::newRow("lone lead byte") << QByteArray("\xCA") << QStringList{u"\uFFFD"_qs};
    QTest::newRow("path ending in a lead byte")
        << QByteArray("C:/pkg\xCA\n/b.zip") << QStringList{u"C:/pkg\uFFFD"_qs, "/b.zip"};
}

void TestUpdaterLibrary::handOverLines()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("update.txt");
    TestFiles::WriteAll(path, content);
    const std::optional<QStringList> read = HandOverFile::ReadPackagePaths(path);
    QVERIFY(read.has_value());
    QCOMPARE(*read, expected);
}

void TestUpdaterLibrary::handOverMissing()
{
    QTemporaryDir dir;
    QVERIFY(!HandOverFile::ReadPackagePaths(dir.filePath("update.txt")).has_value());
}

void TestUpdaterLibrary::extract_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("expected");
    QTest::addColumn<Tree>("extracted");

    const Tree nested{{"QRVNassistant", "main v2"},
                      {"skin/top_close.png", "png"},
                      {"skin/deep/er/a.txt", "a"},
                      {"empty/", ""},
                      {"中文.txt", "gbk name"}};
    QTest::newRow("nested package") << "nested" << 1 << nested;
    QTest::newRow("not a zip") << "garbage" << 0 << Tree{};
    QTest::newRow("cut-off zip") << "truncated" << 0 << Tree{};
    QTest::newRow("damaged entry data") << "crc" << 0 << Tree{};
    QTest::newRow("package missing") << "missing" << 0 << Tree{};
    QTest::newRow("name with trailing CR") << "cr" << 0 << Tree{};
    QTest::newRow("'..' entry refused before anything is written") << "dotdot" << 0 << Tree{};
    QTest::newRow("'..' after a folder") << "innerdotdot" << 0 << Tree{};
    QTest::newRow("back-slash '..' entry") << "backslash" << 0 << Tree{};
    QTest::newRow("absolute entry") << "absolute" << 0 << Tree{};
    QTest::newRow("drive entry") << "drive" << 0 << Tree{};
    // Qt takes a path that starts with ':' for a resource, resolved against the current folder.
    QTest::newRow("folder entry ':d/'") << "resource" << 0 << Tree{};
    QTest::newRow("':' inside a name") << "stream" << 0 << Tree{};
    QTest::newRow("'.' components are harmless")
        << "dot" << 1 << Tree{{"a/b.txt", "b"}, {"c.txt", "c"}};
    QTest::newRow("destination missing") << "nodest" << 0 << Tree{};
}

void TestUpdaterLibrary::extract()
{
    QFETCH(QString, kind);
    QFETCH(int, expected);
    QFETCH(Tree, extracted);

    UpdaterSandbox box;
    QVERIFY(box.IsValid());
    const QString outside = box.Root() + "/outside";
    QVERIFY(QDir().mkpath(outside + "/sub"));
    const QString dest = outside + "/sub/temp"; // ".." entries aim at outside/sub
    QVERIFY(QDir().mkpath(dest));

    const Tree nested{{"QRVNassistant", "main v2"},
                      {"skin/top_close.png", "png"},
                      {"skin/deep/er/a.txt", "a"},
                      {"empty/", ""},
                      {"中文.txt", "gbk name"}};
    const QString absoluteTarget = box.Root() + "/outside/abs.txt";
    QString package;
    if (kind == "nested" || kind == "truncated" || kind == "cr") {
        package = box.MakePackage("p.zip", nested, {{"run", UpdaterSandbox::StandInPath()}});
        QVERIFY(!package.isEmpty());
        if (kind == "truncated") {
            const QByteArray whole = TestFiles::ReadAll(package);
            TestFiles::WriteAll(package, whole.left(whole.size() / 2));
        } else if (kind == "cr") {
            package += '\r';
        }
    } else if (kind == "garbage") {
        package = box.DownloadFolder() + "/p.zip";
        TestFiles::WriteAll(package, "PK\x03\x04 this is not really a zip archive");
    } else if (kind == "crc") {
        // Stored without compression, so the content can be damaged in place.
        const QString staging = box.Root() + "/stage";
        QVERIFY(QDir().mkpath(staging));
        TestFiles::WriteAll(staging + "/a.txt", QByteArray(4096, 'A'));
        package = box.DownloadFolder() + "/p.zip";
        QProcess zip;
        zip.setWorkingDirectory(staging);
        zip.start("zip", {"-q", "-0", package, "a.txt"});
        QVERIFY(zip.waitForFinished() && zip.exitCode() == 0);
        QByteArray bytes = TestFiles::ReadAll(package);
        const qsizetype at = bytes.indexOf(QByteArray(64, 'A'));
        QVERIFY(at > 0);
        bytes[at + 10] = 'B';
        TestFiles::WriteAll(package, bytes);
    } else if (kind == "missing") {
        package = box.DownloadFolder() + "/none.zip";
    } else if (kind == "dotdot") {
        package = box.MakeRawPackage("p.zip", {{"first.txt", "1"}, {"../evil.txt", "evil"}});
    } else if (kind == "innerdotdot") {
        package = box.MakeRawPackage("p.zip", {{"a/first.txt", "1"}, {"a/../../evil.txt", "e"}});
    } else if (kind == "backslash") {
        package = box.MakeRawPackage("p.zip", {{"first.txt", "1"}, {"..\\evil.txt", "evil"}});
    } else if (kind == "absolute") {
        package =
            box.MakeRawPackage("p.zip", {{"first.txt", "1"}, {absoluteTarget.toUtf8(), "evil"}});
    } else if (kind == "drive") {
        package = box.MakeRawPackage("p.zip", {{"first.txt", "1"}, {"C:evil.txt", "evil"}});
    } else if (kind == "resource") {
        package = box.MakeRawPackage("p.zip", {{"first.txt", "1"}, {":d/", ""}});
    } else if (kind == "stream") {
        package = box.MakeRawPackage("p.zip", {{"first.txt", "1"}, {"a/b:c.txt", "x"}});
    } else if (kind == "dot") {
        package = box.MakeRawPackage("p.zip", {{"./a/./b.txt", "b"}, {"./", ""}, {"c.txt", "c"}});
    } else if (kind == "nodest") {
        package = box.MakePackage("p.zip", nested);
        QVERIFY(QDir(dest).removeRecursively());
    }
    QVERIFY(!package.isEmpty());

    // Relative and resource-like names would land in the current folder.
    const QString current = QDir::currentPath();
    const QString here = box.Root() + "/current";
    QVERIFY(QDir().mkpath(here) && QDir::setCurrent(here));
    const int result = ZWZipExtract(package, dest);
    QDir::setCurrent(current);
    QCOMPARE(result, expected);
    QCOMPARE(UpdaterSandbox::ReadTree(here), Tree{});
    if (expected != 0)
        QCOMPARE(UpdaterSandbox::ReadTree(dest, {"run"}), extracted);
    else if (kind != "truncated" && kind != "crc")
        QCOMPARE(UpdaterSandbox::ReadTree(dest), Tree{});
    // Nothing ever lands beside the destination.
    const Tree besides = kind == "nodest" ? Tree{{"sub/", ""}} : Tree{};
    QCOMPARE(UpdaterSandbox::ReadTree(outside, {"temp"}), besides);
    QVERIFY(!QFileInfo::exists(absoluteTarget));
    if (kind == "nested") { // the executable bit survives, so a restarted program can run
        QCOMPARE(TestFiles::ReadAll(dest + "/run"),
                 TestFiles::ReadAll(UpdaterSandbox::StandInPath()));
        QVERIFY(QFileInfo(dest + "/run").permission(QFile::ExeOwner));
    }
}

void TestUpdaterLibrary::replaceWalk_data()
{
    QTest::addColumn<Tree>("source");
    QTest::addColumn<Tree>("target");
    QTest::addColumn<QStringList>("inUse"); // target files that cannot be deleted
    QTest::addColumn<Tree>("expected");

    QTest::newRow("new and replaced files in nested folders")
        << Tree{{"a.txt", "new a"}, {"skin/x.png", "new x"}, {"skin/deep/y.png", "new y"}}
        << Tree{{"a.txt", "old a"}, {"skin/x.png", "old x"}, {"keep.txt", "keep"}} << QStringList{}
        << Tree{{"a.txt", "new a"},
                {"skin/x.png", "new x"},
                {"skin/deep/y.png", "new y"},
                {"keep.txt", "keep"}};
    QTest::newRow("Thumbs.db passed over at every depth")
        << Tree{{"Thumbs.db", "t"}, {"skin/Thumbs.db", "t"}, {"skin/a.png", "a"}}
        << Tree{{"Thumbs.db", "mine"}} << QStringList{}
        << Tree{{"Thumbs.db", "mine"}, {"skin/a.png", "a"}};
    QTest::newRow(".db files never replace or add anything")
        << Tree{{"QRVN.db", "package"}, {"new.db", "package"}, {"sub/x.db", "package"}}
        << Tree{{"QRVN.db", "user data"}} << QStringList{}
        << Tree{{"QRVN.db", "user data"}, {"sub/", ""}};
    QTest::newRow(".DB in capitals is an ordinary file")
        << Tree{{"A.DB", "new"}} << Tree{{"A.DB", "old"}} << QStringList{} << Tree{{"A.DB", "new"}};
    QTest::newRow("hidden files are installed too")
        << Tree{{".config", "new"}} << Tree{} << QStringList{} << Tree{{".config", "new"}};
    QTest::newRow("file in use parked as .utmp")
        << Tree{{"Update", "new updater"}, {"lib/z.so", "new z"}}
        << Tree{{"Update", "running updater"}, {"lib/z.so", "loaded z"}}
        << QStringList{"Update", "lib/z.so"}
        << Tree{{"Update", "new updater"},
                {"Update.utmp", "running updater"},
                {"lib/z.so", "new z"},
                {"lib/z.so.utmp", "loaded z"}};
    QTest::newRow("older .utmp gives way")
        << Tree{{"Update", "v3"}} << Tree{{"Update", "v2"}, {"Update.utmp", "v1"}}
        << QStringList{"Update"} << Tree{{"Update", "v3"}, {"Update.utmp", "v2"}};
    // A real obstacle, no simulation: a folder cannot be deleted as a file, but can be renamed.
    QTest::newRow("folder where the file goes is renamed away")
        << Tree{{"plugins", "now a file"}} << Tree{{"plugins/old.so", "old"}} << QStringList{}
        << Tree{{"plugins", "now a file"}, {"plugins.utmp/old.so", "old"}};
}

void TestUpdaterLibrary::replaceWalk()
{
    QFETCH(Tree, source);
    QFETCH(Tree, target);
    QFETCH(QStringList, inUse);
    QFETCH(Tree, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString from = dir.filePath("temp");
    const QString to = dir.filePath("program");
    QVERIFY(QDir().mkpath(from) && QDir().mkpath(to));
    UpdaterSandbox::WriteTree(from, source);
    UpdaterSandbox::WriteTree(to, target);

    const QStringList inUsePaths = Prefixed(to, inUse);
    InUseFileOps ops(QSet<QString>(inUsePaths.begin(), inUsePaths.end()));
    UpdateWalks::Replace(from, to, ops);
    QCOMPARE(UpdaterSandbox::ReadTree(to), expected);
}

void TestUpdaterLibrary::deleteWalk_data()
{
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<Tree>("expected");

    QTest::newRow(".utmp anywhere in the name, folders stay")
        << Tree{{"Update.utmp", ""},        {"a.utmp.bak", ""},     {"keep.txt", "k"},
                {"sub/deep/z.so.utmp", ""}, {"sub/deep/z.so", "z"}, {"sub/.hidden.utmp", ""}}
        << ".utmp" << Tree{{"keep.txt", "k"}, {"sub/deep/z.so", "z"}};
    QTest::newRow("the pattern is case-sensitive")
        << Tree{{"A.UTMP", "a"}} << ".utmp" << Tree{{"A.UTMP", "a"}};
    QTest::newRow("empty pattern removes everything with the folder")
        << Tree{{"a", ""}, {"b/c/d", ""}, {"e/", ""}} << "" << Tree{};
}

void TestUpdaterLibrary::deleteWalk()
{
    QFETCH(Tree, tree);
    QFETCH(QString, pattern);
    QFETCH(Tree, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath("walk");
    QVERIFY(QDir().mkpath(folder));
    UpdaterSandbox::WriteTree(folder, tree);
    // A link to a folder elsewhere: the walk must never reach through it.
    const QString elsewhere = dir.filePath("elsewhere");
    UpdaterSandbox::WriteTree(elsewhere, {{"x.utmp", "foreign"}, {"y", "foreign"}});
    QVERIFY(QFile::link(elsewhere, folder + "/link"));

    FileOps ops;
    UpdateWalks::Delete(folder, pattern, ops);
    if (pattern.isEmpty()) {
        QVERIFY(!QFileInfo::exists(folder));
    } else {
        QVERIFY(QFile::remove(folder + "/link"));
        QCOMPARE(UpdaterSandbox::ReadTree(folder), expected);
    }
    QCOMPARE(UpdaterSandbox::ReadTree(elsewhere), (Tree{{"x.utmp", "foreign"}, {"y", "foreign"}}));
}

void TestUpdaterLibrary::logLines_data()
{
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("plain") << QStringList{"/opt/qrvn"};
    QTest::newRow("Chinese in GBK") << QStringList{"读取文本内容：", "/文档/QRVN"};
    QTest::newRow("text with CR and percent signs") << QStringList{"/a.zip\r", "100% %s %1"};
}

void TestUpdaterLibrary::logLines()
{
    QFETCH(QStringList, texts);

    UpdaterSandbox box;
    QVERIFY(box.IsValid());
    const UpdateLog log(box.LogFolder());
    for (const QString& text : texts)
        log.Write(text);
    QCOMPARE(box.LogEntries(), texts);
    // The bytes are GBK, not UTF-8.
    const QByteArray bytes = TestFiles::ReadAll(log.FileForToday());
    for (const QString& text : texts)
        QVERIFY(bytes.contains(Gbk::Encode(text)));
    QVERIFY(log.FileForToday().endsWith(QDate::currentDate().toString("/yyyy-MM-dd") + ".txt"));
}

void TestUpdaterLibrary::logWithoutFolder()
{
    QTemporaryDir dir;
    const UpdateLog log(dir.filePath("log"));
    log.Write("dropped");
    QVERIFY(!QFileInfo::exists(dir.filePath("log")));
}

void TestUpdaterLibrary::install_data()
{
    // update.txt content with %1 and %2 standing for the first and second package paths.
    QTest::addColumn<QByteArray>("handOver"); // empty: no update.txt at all
    QTest::addColumn<QString>("secondKind");  // what the second package is
    QTest::addColumn<Tree>("program");        // the program folder afterwards
    QTest::addColumn<QStringList>("packagesLeft");
    QTest::addColumn<bool>("restarted");
    QTest::addColumn<QStringList>("log"); // %P %R %H %T %1 %2 stand for the paths

    const Tree before{{"a.txt", "old a"}, {"QRVN.db", "user"}};
    const Tree afterFirst{{"a.txt", "a from 1"},
                          {"b.txt", "b from 1"},
                          {"QRVN.db", "user"},
                          {"Update", "updater 2"},
                          {"skin/x.png", "x from 1"}};
    const QStringList start{"%P", "%R", "%H"};
    const QStringList packageDone{"替换文件", "%T", "替换文件", "%P", "删除文件文件", "%T"};
    const QStringList finish{"%H", "启动程序"};

    QTest::newRow("one package") << QByteArray("%1") << "" << afterFirst << QStringList{} << true
                                 << start + QStringList{"读取文本内容：", "%1"} + packageDone +
                                        QStringList{"删除文件文件", "%1"} + finish;
    QTest::newRow("two lines, installed in order")
        << QByteArray("%1\n%2\n") << "good"
        << Tree{{"a.txt", "a from 2"},   {"b.txt", "b from 1"},      {"QRVN.db", "user"},
                {"Update", "updater 2"}, {"skin/x.png", "x from 1"}, {"c.txt", "c from 2"}}
        << QStringList{} << true
        << start + QStringList{"读取文本内容：", "%1"} + packageDone +
               QStringList{"删除文件文件", "%1", "读取文本内容：", "%2"} + packageDone +
               QStringList{"删除文件文件", "%2"} + finish;
    QTest::newRow("empty first line: nothing installed, still restarted")
        << QByteArray("\n%1\n") << "" << before << QStringList{"p1.zip"} << true << start + finish;
    QTest::newRow("line ending in CR names no file")
        << QByteArray("%1\r\n") << "" << before << QStringList{"p1.zip"} << true
        << start +
               QStringList{"读取文本内容：", "%1\r", "删除文件文件", "%T", "删除文件文件", "%1\r"} +
               finish;
    QTest::newRow("corrupt second package changes nothing of its own")
        << QByteArray("%1\n%2") << "corrupt" << afterFirst << QStringList{} << true
        << start + QStringList{"读取文本内容：", "%1"} + packageDone +
               QStringList{"删除文件文件", "%1", "读取文本内容：", "%2",
                           "删除文件文件", "%T", "删除文件文件",   "%2"} +
               finish;
    QTest::newRow("hostile second package changes nothing")
        << QByteArray("%1\n%2") << "hostile" << afterFirst << QStringList{} << true
        << start + QStringList{"读取文本内容：", "%1"} + packageDone +
               QStringList{"删除文件文件", "%1", "读取文本内容：", "%2",
                           "删除文件文件", "%T", "删除文件文件",   "%2"} +
               finish;
    QTest::newRow("no update.txt: nothing done, no restart")
        << QByteArray() << "" << before << QStringList{"p1.zip"} << false
        << start + QStringList{"没有读取路径，未找到"};
}

void TestUpdaterLibrary::install()
{
    QFETCH(QByteArray, handOver);
    QFETCH(QString, secondKind);
    QFETCH(Tree, program);
    QFETCH(QStringList, packagesLeft);
    QFETCH(bool, restarted);
    QFETCH(QStringList, log);

    UpdaterSandbox box;
    QVERIFY(box.IsValid());
    QVERIFY(box.InstallStandIn());
    UpdaterSandbox::WriteTree(box.ProgramFolder(), {{"a.txt", "old a"}, {"QRVN.db", "user"}});
    const QString first = box.MakePackage("p1.zip", {{"a.txt", "a from 1"},
                                                     {"b.txt", "b from 1"},
                                                     {"QRVN.db", "from package"},
                                                     {"Thumbs.db", "thumbs"},
                                                     {"Update", "updater 2"},
                                                     {"skin/x.png", "x from 1"}});
    QVERIFY(!first.isEmpty());
    QString second;
    if (secondKind == "good") {
        second = box.MakePackage("p2.zip", {{"a.txt", "a from 2"}, {"c.txt", "c from 2"}});
    } else if (secondKind == "corrupt") {
        second = box.DownloadFolder() + "/p2.zip";
        TestFiles::WriteAll(second, "not a zip");
    } else if (secondKind == "hostile") {
        second = box.MakeRawPackage("p2.zip", {{"a.txt", "hostile a"}, {"../../x", "escape"}});
    }
    if (!secondKind.isEmpty())
        QVERIFY(!second.isEmpty());
    if (!handOver.isEmpty()) {
        const QString text = QString::fromUtf8(handOver).replace("%1", first).replace("%2", second);
        TestFiles::WriteAll(box.HandOverFile(), Gbk::Encode(text));
    }

    FileOps ops;
    const UpdateInstaller installer(box.Paths(), UpdateLog(box.LogFolder()), ops);
    installer.LogFolders();
    QCOMPARE(installer.InstallAndRestart(), restarted);

    QCOMPARE(UpdaterSandbox::ReadTree(box.ProgramFolder(),
                                      {UpdateInstaller::MainProgramName(), "started.txt"}),
             program);
    QCOMPARE(UpdaterSandbox::ReadTree(box.DownloadFolder()).keys(), packagesLeft);
    QCOMPARE(QFileInfo::exists(box.HandOverFile()), false);
    QCOMPARE(UpdaterSandbox::ReadTree(box.Root(), {"program", "log", "documents"}), Tree{});

    QStringList expectedLog;
    for (QString entry : log) {
        entry.replace("%P", box.ProgramFolder())
            .replace("%R", box.DataRoot())
            .replace("%H", box.HandOverFile())
            .replace("%T", box.DownloadFolder() + "/temp")
            .replace("%1", first)
            .replace("%2", second);
        expectedLog.append(entry);
    }
    QCOMPARE(box.LogEntries(), expectedLog);

    if (restarted) {
        QTRY_COMPARE_WITH_TIMEOUT(box.StandInStarts(), QStringList{box.ProgramFolder()}, 10000);
    } else {
        QTest::qWait(300);
        QCOMPARE(box.StandInStarts(), QStringList{});
    }
}

void TestUpdaterLibrary::leftoversRemoved()
{
    UpdaterSandbox box;
    QVERIFY(box.IsValid());
    UpdaterSandbox::WriteTree(
        box.ProgramFolder(),
        {{"Update.utmp", "old"}, {"Update", "new"}, {"lib/z.so.utmp", "old"}, {"lib/z.so", "new"}});
    UpdaterSandbox::WriteTree(box.DataRoot(), {{"x.utmp", "not in the program folder"}});
    FileOps ops;
    UpdateInstaller(box.Paths(), UpdateLog(box.LogFolder()), ops).RemoveLeftovers();
    QCOMPARE(UpdaterSandbox::ReadTree(box.ProgramFolder()),
             (Tree{{"Update", "new"}, {"lib/z.so", "new"}}));
    QVERIFY(QFileInfo::exists(box.DataRoot() + "/x.utmp"));
}

// Entries without Unix permission bits take those of the files they replace, so the main program
// stays a program; a new file gets the usual bits of a new file.
void TestUpdaterLibrary::permissionsOfWindowsPackages()
{
    UpdaterSandbox box;
    QVERIFY(box.IsValid());
    QVERIFY(box.InstallStandIn());
    const QString main = box.ProgramFolder() + "/" + UpdateInstaller::MainProgramName();
    const QString secret = box.ProgramFolder() + "/secret.cfg";
    TestFiles::WriteAll(secret, "old");
    QVERIFY(QFile::setPermissions(secret, QFile::ReadOwner | QFile::WriteOwner));
    const QFile::Permissions mainBits = QFileInfo(main).permissions();
    QVERIFY(mainBits & QFile::ExeOwner);
    const QString package = box.MakeRawPackage("p.zip",
                                               {{UpdateInstaller::MainProgramName().toUtf8(),
                                                 TestFiles::ReadAll(UpdaterSandbox::StandInPath())},
                                                {"secret.cfg", "new"},
                                                {"new.txt", "new"}},
                                               true);
    QVERIFY(!package.isEmpty());
    TestFiles::WriteAll(box.HandOverFile(), Gbk::Encode(package));

    FileOps ops;
    QVERIFY(UpdateInstaller(box.Paths(), UpdateLog(box.LogFolder()), ops).InstallAndRestart());
    QCOMPARE(QFileInfo(main).permissions(), mainBits);
    QCOMPARE(TestFiles::ReadAll(secret), QByteArray("new"));
    const QFile::Permissions userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    QCOMPARE(QFileInfo(secret).permissions() & ~userBits, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(!(QFileInfo(box.ProgramFolder() + "/new.txt").permissions() & QFile::ExeOwner));
    QTRY_COMPARE_WITH_TIMEOUT(box.StandInStarts(), QStringList{box.ProgramFolder()}, 10000);
}

void TestUpdaterLibrary::runningMainProgramFound()
{
    UpdaterSandbox box;
    QVERIFY(box.IsValid());
    QVERIFY(box.InstallStandIn());
    FileOps ops;
    const UpdateInstaller installer(box.Paths(), UpdateLog(box.LogFolder()), ops);
    QVERIFY(!installer.MainProgramRunning());

    TestFiles::WriteAll(box.ProgramFolder() + "/stay", "");
    QProcess mainProgram;
    mainProgram.start(box.ProgramFolder() + "/" + UpdateInstaller::MainProgramName());
    QVERIFY(mainProgram.waitForStarted());
    QTRY_COMPARE(box.StandInStarts().size(), 1);
    QVERIFY(installer.MainProgramRunning());

    // A main program of the same name in another folder holds none of this folder's files.
    UpdaterSandbox other;
    QVERIFY(other.IsValid());
    const UpdateInstaller otherInstaller(other.Paths(), UpdateLog(other.LogFolder()), ops);
    QVERIFY(!otherInstaller.MainProgramRunning());

    QVERIFY(QFile::remove(box.ProgramFolder() + "/stay"));
    QVERIFY(mainProgram.waitForFinished());
    QVERIFY(!installer.MainProgramRunning());
}

QTEST_GUILESS_MAIN(TestUpdaterLibrary)
#include "tst_updater_library.moc"
