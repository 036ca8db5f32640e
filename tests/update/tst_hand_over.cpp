#include "Gbk.h"
#include "UpdateHandOver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

class RecordingStarter : public UpdateHandOver::ProcessStarter {
public:
    void StartUpdater(const QString& programFolder) override
    {
        started << programFolder;
        currentAtStart = QDir::currentPath();
    }
    QStringList started;
    QString currentAtStart;
};

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Touch(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

class HandOverTest : public QObject {
    Q_OBJECT
private slots:
    void recordIsGbkWithoutTerminator_data();
    void recordIsGbkWithoutTerminator();
    void updaterStartsOnlyWhenPending();
    void leftoversRemoved();
};

void HandOverTest::recordIsGbkWithoutTerminator_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("ascii") << "/home/u/Documents/QRVN/download/QRVN_1.0.3.zip";
    QTest::newRow("chinese folder") << "/home/用户/文档/QRVN/download/升级包.zip";
}

void HandOverTest::recordIsGbkWithoutTerminator()
{
    QFETCH(QString, path);
    QTemporaryDir root;
    QVERIFY(UpdateHandOver::WriteUpdateRecord(root.path(), path.toUtf8().toStdString()));
    QCOMPARE(ReadAll(root.filePath("update.txt")), Gbk::Encode(path));
    // A second record replaces the first.
    QVERIFY(UpdateHandOver::WriteUpdateRecord(root.path(), "/b.zip"));
    QCOMPARE(ReadAll(root.filePath("update.txt")), QByteArray("/b.zip"));
    QVERIFY(!UpdateHandOver::WriteUpdateRecord(root.filePath("no/such/dir"), "/c.zip"));
}

void HandOverTest::updaterStartsOnlyWhenPending()
{
    QTemporaryDir root;
    QTemporaryDir program;
    const QString before = QDir::currentPath();
    RecordingStarter starter;
    const InstallKind folder;
    QVERIFY(!UpdateHandOver::StartUpdaterIfPending(root.path(), program.path(), starter, folder));
    QVERIFY(starter.started.isEmpty());
    // A record in the program folder is not a pending update.
    Touch(program.filePath("update.txt"));
    QVERIFY(!UpdateHandOver::StartUpdaterIfPending(root.path(), program.path(), starter, folder));

    Touch(root.filePath("update.txt"));
    // A system package's copy shares the data root with portable copies: their record stays
    // theirs, and Update never works on the package manager's files.
    QVERIFY(!UpdateHandOver::StartUpdaterIfPending(root.path(), program.path(), starter,
                                                   InstallKind(InstallKind::Kind::SystemPackage)));
    QVERIFY(starter.started.isEmpty());
    QVERIFY(UpdateHandOver::StartUpdaterIfPending(root.path(), program.path(), starter, folder));
    QCOMPARE(starter.started, QStringList{program.path()});
    QCOMPARE(QDir(starter.currentAtStart).canonicalPath(), QDir(program.path()).canonicalPath());
    QVERIFY(QFile::exists(root.filePath("update.txt")));
    QDir::setCurrent(before);
}

void HandOverTest::leftoversRemoved()
{
    QTemporaryDir program;
    const QStringList names = UpdateHandOver::LeftoverNames();
    QVERIFY(names.contains("update.txt") && names.contains("Update.exe.utmp") &&
            names.contains("msvcr100.dll.utmp") && names.contains("ZLibWrap.dll.utmp"));
    for (const QString& name : names)
        Touch(program.filePath(name));
    Touch(program.filePath("QRVNassistant.utmp"));
    Touch(program.filePath("Update"));
    UpdateHandOver::CleanUpLeftovers(program.path());
    for (const QString& name : names)
        QVERIFY2(!QFile::exists(program.filePath(name)), qPrintable(name));
    // Other ".utmp" files are the updater's to remove; program files stay.
    QVERIFY(QFile::exists(program.filePath("QRVNassistant.utmp")));
    QVERIFY(QFile::exists(program.filePath("Update")));
    UpdateHandOver::CleanUpLeftovers(program.filePath("missing"));
}

QTEST_GUILESS_MAIN(HandOverTest)
#include "tst_hand_over.moc"
