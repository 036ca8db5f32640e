#include "AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestAppPaths : public QObject {
    Q_OBJECT
private slots:
    void compute_data();
    void compute();
    void createFolders();
};

void TestAppPaths::compute_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("docs");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("config");
    QTest::newRow("normal") << u"/opt/q/QRVNassistant"_qs << u"/home/u/Documents"_qs << u"/opt/q"_qs
                            << u"/opt/q/skin"_qs << u"/home/u/Documents/QRVN/config"_qs;
    QTest::newRow("executable unknown: current folder")
        << QString() << u"/d"_qs << QString() << u"/cwd/skin"_qs << u"/d/QRVN/config"_qs;
    QTest::newRow("name without folder")
        << u"QRVNassistant"_qs << u"/d"_qs << QString() << u"/skin"_qs << u"/d/QRVN/config"_qs;
    QTest::newRow("no documents folder: no data folders")
        << u"/opt/q/QRVNassistant"_qs << QString() << u"/opt/q"_qs << u"/opt/q/skin"_qs
        << QString();
}

void TestAppPaths::compute()
{
    QFETCH(QString, exe);
    QFETCH(QString, docs);
    QFETCH(QString, program);
    QFETCH(QString, skin);
    QFETCH(QString, config);
    const AppPaths p = AppPaths::Compute(exe, docs, u"/cwd"_qs);
    QCOMPARE(p.programFolder, program);
    QCOMPARE(p.skinFolder, skin);
    QCOMPARE(p.configFolder, config);
    if (!docs.isEmpty()) {
        QCOMPARE(p.dataRoot, docs + u"/QRVN"_qs);
        QCOMPARE(p.downloadFolder, docs + u"/QRVN/download"_qs);
        QCOMPARE(p.importFolder, docs + u"/QRVN/import"_qs);
        QCOMPARE(p.exportFolder, docs + u"/QRVN/export"_qs);
    }
}

void TestAppPaths::createFolders()
{
    QTemporaryDir dir;
    const AppPaths p = AppPaths::Compute(u"/x/QRVNassistant"_qs, dir.path(), QString());
    p.CreateFolders();
    for (const QString& f :
         {p.dataRoot, p.configFolder, p.downloadFolder, p.importFolder, p.exportFolder})
        QVERIFY2(QFileInfo(f).isDir(), qPrintable(f));
    p.CreateFolders(); // a second start changes nothing and does not fail

    // A fresh account without a documents folder still gets its data folders.
    const AppPaths missing =
        AppPaths::Compute(u"/x/QRVNassistant"_qs, dir.filePath(u"home/Documents"_qs), QString());
    missing.CreateFolders();
    for (const QString& f : {missing.documentsFolder, missing.configFolder, missing.exportFolder})
        QVERIFY2(QFileInfo(f).isDir(), qPrintable(f));

    AppPaths::Install(p);
    QCOMPARE(AppPaths::Global().configFolder, p.configFolder);
}

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
