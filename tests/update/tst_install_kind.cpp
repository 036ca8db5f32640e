// How a copy takes an update, by the kind of copy it is: a program folder its user can write takes
// the zip through Update; a system package's copy takes the .deb for the desktop's installer.
#include "CNetworkClient.h"
#include "CUpdateEntity.h"
#include "Database.h"
#include "Gbk.h"
#include "InstallKind.h"
#include "ServicesProcess.h"
#include "TestDisk.h"
#include "TestFiles.h"
#include "UpdateCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using Kind = InstallKind::Kind;
using Outcome = UpdateCheck::Result::Outcome;
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Outcome)

class InstallKindTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void detect_data();
    void detect();
    void updateByKind_data();
    void updateByKind();
    void unknownKindIsOfferedNothing();
    void olderStoreTakesSystemPackages();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServicesProcess> m_services;
    QByteArray m_zip;
    QByteArray m_deb;
};

void InstallKindTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_zip = QByteArray(70000, 'Z');
    m_deb = QByteArray(90000, 'D');
    TestFiles::WriteAll(m_dir.filePath("QRVN_1.0.3.0.zip"), m_zip);
    TestFiles::WriteAll(m_dir.filePath("qrvn-assistant_1.0.3.0_amd64.deb"), m_deb);
    m_services = std::make_unique<ServicesProcess>(m_dir.filePath("services"));
    QVERIFY(m_services->Start());
}

void InstallKindTest::detect_data()
{
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<Kind>("kind");
    QTest::newRow("build folder or portable copy") << true << false << false << Kind::ProgramFolder;
    QTest::newRow("folder the user cannot write") << true << false << true << Kind::SystemPackage;
    // Root may write the package's folder; its files are still the package manager's.
    QTest::newRow("marked by the package, writable")
        << true << true << false << Kind::SystemPackage;
    QTest::newRow("program folder unknown") << false << false << false << Kind::ProgramFolder;
}

void InstallKindTest::detect()
{
    QFETCH(bool, known);
    QFETCH(bool, marked);
    QFETCH(bool, readOnly);
    QFETCH(Kind, kind);
    TestDisk folder;
    QVERIFY(folder.IsValid());
    TestFiles::WriteAll(folder.FilePath("QRVNassistant"), "program");
    if (marked)
        TestFiles::WriteAll(folder.FilePath(InstallKind::kMarkerName), "deb\n");
    if (readOnly && !folder.MakeReadOnly())
        QSKIP("a read-only folder needs a private mount when running as root");
    QCOMPARE(InstallKind::Detect(known ? folder.Path() : QString()).Value(), kind);
}

void InstallKindTest::updateByKind_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("debPublished");
    QTest::addColumn<bool>("forced");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("package"); // the file the offer names and the download brings
    const QString zip = "QRVN_1.0.3.0.zip";
    const QString deb = "qrvn-assistant_1.0.3.0_amd64.deb";
    QTest::newRow("program folder takes the zip")
        << Kind::ProgramFolder << true << false << Outcome::Offered << zip;
    QTest::newRow("program folder, no .deb published")
        << Kind::ProgramFolder << false << false << Outcome::Offered << zip;
    QTest::newRow("system package takes the .deb")
        << Kind::SystemPackage << true << false << Outcome::Offered << deb;
    QTest::newRow("system package, no .deb published: nothing it can install")
        << Kind::SystemPackage << false << false << Outcome::NoUpdate << QString();
    QTest::newRow("system package, forced without a .deb")
        << Kind::SystemPackage << false << true << Outcome::Forced << QString();
    QTest::newRow("system package, forced with a .deb")
        << Kind::SystemPackage << true << true << Outcome::Forced << QString();
}

void InstallKindTest::updateByKind()
{
    QFETCH(Kind, kind);
    QFETCH(bool, debPublished);
    QFETCH(bool, forced);
    QFETCH(Outcome, outcome);
    QFETCH(QString, package);
    QStringList publish = {"publish", "--version", "1.0.3.0", "--package",
                           m_dir.filePath("QRVN_1.0.3.0.zip")};
    if (debPublished)
        publish << "--deb" << m_dir.filePath("qrvn-assistant_1.0.3.0_amd64.deb");
    if (forced)
        publish << "--forced";
    QCOMPARE(m_services->Run(publish), 0);

    QTemporaryDir root;
    const InstallKind install(kind);
    const UpdateCheck::Result check = UpdateCheck::CheckForUpdate(
        18, m_services->BaseUrl(), UpdateCheck::MarkerFilePath(root.path()), install);
    QCOMPARE(check.outcome, outcome);
    if (outcome != Outcome::Offered)
        return;
    QCOMPARE(QString::fromStdString(check.reply["updateurl"].asString()),
             QString::fromStdString(m_services->BaseUrl()) + "/packages/" + package);

    // The download window's worker, as it runs for this kind of copy.
    const QString downloads = root.filePath("download");
    const CUpdateEntity::Outcome fetched =
        CUpdateEntity::RunFromReply(18, check.reply, downloads, root.path(), install);
    QVERIFY(fetched.message.isEmpty());
    QCOMPARE(fetched.packagePath, downloads + "/" + package);
    QCOMPARE(TestFiles::ReadAll(fetched.packagePath), kind == Kind::ProgramFolder ? m_zip : m_deb);
    // Only a program folder's package is handed to Update.
    QCOMPARE(fetched.recorded, kind == Kind::ProgramFolder);
    QCOMPARE(QFileInfo::exists(root.filePath("update.txt")), kind == Kind::ProgramFolder);
    if (kind == Kind::ProgramFolder)
        QCOMPARE(TestFiles::ReadAll(root.filePath("update.txt")), Gbk::Encode(fetched.packagePath));
}

void InstallKindTest::unknownKindIsOfferedNothing()
{
    QCOMPARE(m_services->Run({"publish", "--version", "1.0.3.0", "--package",
                              m_dir.filePath("QRVN_1.0.3.0.zip"), "--deb",
                              m_dir.filePath("qrvn-assistant_1.0.3.0_amd64.deb")}),
             0);
    CNetworkClient client;
    client.m_url =
        m_services->BaseUrl() + "/dl.php?appid=18&appversion=1.0.2.0&ischeck=1&package=rpm";
    std::string body;
    std::string headers;
    QCOMPARE(client.Perform(body, headers), 0);
    QCOMPARE(body, std::string("{\"status\":\"0\"}\n"));
}

void InstallKindTest::olderStoreTakesSystemPackages()
{
    // A data folder from before the services published system packages.
    const QString data = m_dir.filePath("older");
    QVERIFY(QDir().mkpath(data + "/packages"));
    {
        Database db;
        QVERIFY(db.Open((data + "/services.db").toStdString()));
        QCOMPARE(sqlite3_exec(db.Handle(),
                              "CREATE TABLE publication(id INTEGER PRIMARY KEY CHECK (id = 1), "
                              "version TEXT NOT NULL, forced INT NOT NULL, file TEXT NOT NULL);"
                              "INSERT INTO publication VALUES(1,'1.0.2.5',0,'old.zip');",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
    }
    ServicesProcess older(data);
    QCOMPARE(older.Run({"publish", "--version", "1.0.3.0", "--package",
                        m_dir.filePath("QRVN_1.0.3.0.zip"), "--deb",
                        m_dir.filePath("qrvn-assistant_1.0.3.0_amd64.deb")}),
             0);
    // Opened again by the server, the store is not changed twice.
    QVERIFY(older.Start());
    QTemporaryDir root;
    const UpdateCheck::Result check =
        UpdateCheck::CheckForUpdate(18, older.BaseUrl(), UpdateCheck::MarkerFilePath(root.path()),
                                    InstallKind(Kind::SystemPackage));
    QCOMPARE(check.outcome, Outcome::Offered);
    QCOMPARE(check.reply["updateurl"].asString(),
             older.BaseUrl() + "/packages/qrvn-assistant_1.0.3.0_amd64.deb");
}

QTEST_GUILESS_MAIN(InstallKindTest)
#include "tst_install_kind.moc"
