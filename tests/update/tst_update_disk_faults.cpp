// The update's own files on a disk that fills up: the package download and update.txt. A failed
// write leaves nothing behind that would start the updater on a package cut short.
#include "CHttpDownFile.h"
#include "CUpdateEntity.h"
#include "ServicesProcess.h"
#include "TestDisk.h"
#include "UpdateCheck.h"
#include "UpdateHandOver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class UpdateDiskFaultsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fullDisk_data();
    void fullDisk();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServicesProcess> m_services;
};

void UpdateDiskFaultsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_services = std::make_unique<ServicesProcess>(m_dir.filePath("services"));
    QFile package(m_dir.filePath("QRVN_9.0.zip"));
    QVERIFY(package.open(QIODevice::WriteOnly));
    package.write(QByteArray(1 << 20, 'P'));
    package.close();
    QCOMPARE(m_services->Run({"publish", "--version", "9.0", "--package", package.fileName()}), 0);
    QVERIFY(m_services->Start());
}

void UpdateDiskFaultsTest::fullDisk_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("room"); // bytes that can still be written
    QTest::newRow("package download") << "download" << 65536;
    QTest::newRow("update.txt") << "record" << 0;
    QTest::newRow("download and record, as the download window runs them") << "entity" << 65536;
}

void UpdateDiskFaultsTest::fullDisk()
{
    QFETCH(QString, step);
    QFETCH(int, room);
    TestDisk disk;
    QVERIFY(disk.IsValid());
    const QString downloads = disk.FilePath("download");
    QVERIFY(QDir().mkpath(downloads));
    const std::string url = m_services->BaseUrl() + "/packages/QRVN_9.0.zip";

    QVERIFY(disk.Fill(room));
    if (step == "download") {
        CHttpDownFile download;
        std::string localPath;
        QString message;
        QVERIFY(!download.Download(url, downloads.toStdString(), localPath, message));
        QVERIFY(message.isEmpty()); // only a file that cannot be created has a message
    } else if (step == "record") {
        QVERIFY(
            !UpdateHandOver::WriteUpdateRecord(disk.Path(), downloads.toStdString() + "/p.zip"));
    } else {
        Json::Value reply(Json::objectValue);
        reply["updateurl"] = url;
        QVERIFY(
            CUpdateEntity::RunFromReply(18, reply, downloads, disk.Path(), {}).message.isEmpty());
    }
    disk.Unfill();

    // Nothing that would start the updater, and no package cut short.
    QVERIFY(!QFile::exists(disk.FilePath("update.txt")));
    QCOMPARE(QDir(downloads).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

QTEST_GUILESS_MAIN(UpdateDiskFaultsTest)
#include "tst_update_disk_faults.moc"
