#include "DownloadProgress.h"
#include "Gbk.h"
#include "MessageBoxCatcher.h"
#include "OnlineUiFixture.h"
#include "ServicesProcess.h"
#include "StubHttpServer.h"
#include "UpdateCheck.h"
#include "UpdateDownloadDlg.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

namespace {

QByteArray RandomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char& b : bytes)
        b = static_cast<char>(generator.bounded(256));
    return bytes;
}

Json::Value OfferFor(const std::string& updateUrl)
{
    Json::Value reply(Json::objectValue);
    reply["status"] = "1";
    reply["canupdate"] = "1";
    reply["appname"] = "QRVNassistant";
    reply["newversion"] = "1.0.3.0";
    if (!updateUrl.empty())
        reply["updateurl"] = updateUrl;
    return reply;
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// How light a pixel of the window is; the filled bar is a saturated blue, the track near white.
bool IsFill(const QColor& c)
{
    return c.blue() > 150 && c.red() < 120;
}

// Stands in for the desktop's handler of local files (the package installer for a .deb).
class FileOpener : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened << url; }
};

} // namespace

// The real download window fetching a package from the reference download service.
class UpdateDownloadDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void publishedPackage();
    void failedDownloads_data();
    void failedDownloads();
    void figuresWhileDownloading();
    void systemPackageGoesToTheInstaller_data();
    void systemPackageGoesToTheInstaller();

private:
    std::unique_ptr<QTemporaryDir> m_services;
    std::unique_ptr<ServicesProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_downloadFolder;
    QByteArray m_package;
};

void UpdateDownloadDialogTest::initTestCase()
{
    OnlineUiFixture::UseBuiltSkin();
    m_services = std::make_unique<QTemporaryDir>();
    m_process = std::make_unique<ServicesProcess>(m_services->filePath("services"));
    m_package = RandomBytes(3 * 1048576 + 12345);
    const QString source = m_services->filePath("QRVNassistant-1.0.3.0.zip");
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(m_package);
    file.close();
    QCOMPARE(m_process->Run({"publish", "--version", "1.0.3.0", "--package", source}), 0);
    QVERIFY(m_process->Start());
}

void UpdateDownloadDialogTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_downloadFolder = m_root->filePath("download");
}

void UpdateDownloadDialogTest::publishedPackage()
{
    // The reply the update check really gets.
    const UpdateCheck::Result check = UpdateCheck::CheckForUpdate(
        18, m_process->BaseUrl(), m_root->filePath("mvk.txt").toStdString());
    QCOMPARE(int(check.outcome), int(UpdateCheck::Result::Outcome::Offered));

    MessageBoxCatcher boxes;
    UpdateDownloadDlg dialog(18, check.reply, m_downloadFolder, m_root->path());
    QSignalSpy finished(&dialog, &QDialog::finished);
    QCOMPARE(dialog.size(), QSize(600, 130));
    QCOMPARE(dialog.Display().StatusText(), QString("正在下载升级包"));
    QCOMPARE(dialog.Display().SizesLine(), QString("0.00MB/0.00MB - 下载速度 "));
    dialog.show();

    QElapsedTimer sinceWorker;
    sinceWorker.start();
    while (dialog.IsDownloading() && sinceWorker.elapsed() < 20000)
        QTest::qWait(5);
    sinceWorker.start();
    QVERIFY(dialog.Recorded());
    QVERIFY(dialog.isVisible());
    // During the pause the window says it is done, with the speed the download had.
    QCOMPARE(dialog.Display().StatusText(), QString("下载完成"));
    QCOMPARE(dialog.Display().Percent(), 100);
    QVERIFY2(!dialog.Display().SizesLine().endsWith(" 0.00KB/S"),
             qPrintable(dialog.Display().SizesLine()));
    QTest::qWait(1200);
    QCOMPARE(dialog.Display().StatusText(), QString("下载完成"));
    QVERIFY2(!dialog.Display().SizesLine().endsWith(" 0.00KB/S"),
             qPrintable(dialog.Display().SizesLine()));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    QVERIFY2(sinceWorker.elapsed() >= 1900, qPrintable(QString::number(sinceWorker.elapsed())));
    QVERIFY(!dialog.isVisible());

    // The figures of the finished download.
    QCOMPARE(dialog.Display().Percent(), 100);
    QCOMPARE(dialog.Display().TotalText(), QString("3.01MB"));
    QCOMPARE(dialog.Display().DoneText(), QString("3.01MB"));
    QVERIFY(!dialog.Display().Failed());

    // The package, whole, and update.txt naming it for the updater.
    const QString package = m_downloadFolder + "/QRVNassistant-1.0.3.0.zip";
    QFile saved(package);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll() == m_package);
    QFile record(m_root->filePath("update.txt"));
    QVERIFY(record.open(QIODevice::ReadOnly));
    QCOMPARE(Gbk::Decode(record.readAll()), package);
    QVERIFY(boxes.Texts().isEmpty());
}

void UpdateDownloadDialogTest::failedDownloads_data()
{
    QTest::addColumn<int>("source"); // 0 download service, 1 stub, 2 no address
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("stubAnswer");
    QTest::addColumn<bool>("folderIsAFile");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("package not found")
        << 0 << "/packages/missing.zip" << QByteArray() << false << QStringList{};
    QTest::newRow("body cut short")
        << 1 << "/packages/p.zip"
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n") + RandomBytes(40000)
        << false << QStringList{};
    QTest::newRow("redirected") << 1 << "/packages/p.zip"
                                << QByteArray("HTTP/1.1 302 Found\r\nLocation: http://x/\r\n"
                                              "Content-Length: 0\r\n\r\n")
                                << false << QStringList{};
    QTest::newRow("no address in the reply") << 2 << "" << QByteArray() << false << QStringList{};
    QTest::newRow("download folder cannot be made")
        << 0 << "/packages/QRVNassistant-1.0.3.0.zip" << QByteArray() << true
        << QStringList{"HTTP下载[创建文件失败]!"};
}

void UpdateDownloadDialogTest::failedDownloads()
{
    QFETCH(int, source);
    QFETCH(QString, path);
    QFETCH(QByteArray, stubAnswer);
    QFETCH(bool, folderIsAFile);
    QFETCH(QStringList, messages);
    StubHttpServer stub;
    QVERIFY(stub.Listen());
    stub.Answer(stubAnswer);
    const std::string base = source == 0 ? m_process->BaseUrl() : stub.BaseUrl();
    const std::string url = source == 2 ? std::string() : base + path.toStdString();
    if (folderIsAFile) {
        QFile blocker(m_root->filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        m_downloadFolder = m_root->filePath("blocker/download");
    }

    MessageBoxCatcher boxes;
    UpdateDownloadDlg dialog(18, OfferFor(url), m_downloadFolder, m_root->path());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsDownloading(), 20000);
    QVERIFY(!dialog.Recorded());
    QVERIFY(dialog.Display().Failed());
    QCOMPARE(dialog.Display().StatusText(), QString("升级包下载失败"));
    QTRY_COMPARE(boxes.Texts(), messages);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);

    // Nothing half-written and nothing for the updater.
    QVERIFY(!QFileInfo::exists(m_root->filePath("update.txt")));
    QCOMPARE(FilesIn(m_downloadFolder), QStringList{});
}

void UpdateDownloadDialogTest::figuresWhileDownloading()
{
    const qsizetype total = 2 * 1048576;
    const QByteArray body = RandomBytes(total);
    StubHttpServer stub;
    QVERIFY(stub.Listen());
    stub.Answer("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(total) + "\r\n\r\n" +
                    body.left(total / 2),
                StubHttpServer::After::Hold);

    UpdateDownloadDlg dialog(18, OfferFor(stub.BaseUrl() + "/packages/held.zip"), m_downloadFolder,
                             m_root->path());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QTRY_COMPARE(dialog.Display().Percent(), 50);
    QTRY_COMPARE(dialog.Display().DoneText(), QString("1.00MB"));
    QCOMPARE(dialog.Display().TotalText(), QString("2.00MB"));
    QCOMPARE(dialog.Display().PercentLine(), QString("已下载 50%"));

    // Half the 500-pixel bar is filled, from x = 48 on; the rest is the empty track.
    QImage picture = dialog.grab().toImage();
    const int y = UpdateDownloadDlg::kBarY + 6;
    QVERIFY(!IsFill(picture.pixelColor(46, y)));
    QVERIFY(IsFill(picture.pixelColor(49, y)));
    QVERIFY(IsFill(picture.pixelColor(52 + 249, y)));
    QVERIFY(!IsFill(picture.pixelColor(52 + 260, y)));
    QVERIFY(!IsFill(picture.pixelColor(550, y)));

    // The status line moves while the transfer waits.
    const QString before = dialog.Display().StatusText();
    QTRY_VERIFY(dialog.Display().StatusText() != before);

    // Neither Esc, Enter nor a close request ends it half-way.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Return);
    dialog.close();
    QVERIFY(dialog.isVisible());
    QCOMPARE(finished.size(), 0);

    stub.FinishHeld(body.mid(total / 2));
    QTRY_VERIFY(!dialog.IsDownloading());
    QVERIFY(dialog.Recorded());
    QTRY_COMPARE(dialog.Display().Percent(), 100);
    picture = dialog.grab().toImage();
    QVERIFY(IsFill(picture.pixelColor(554, y)));
    QVERIFY(!IsFill(picture.pixelColor(557, y)));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    QCOMPARE(DownloadProgress.doneBytes.load(), qint64(total));
}

void UpdateDownloadDialogTest::systemPackageGoesToTheInstaller_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("installerKnown");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<bool>("opened");
    QTest::newRow("opened with the installer") << QMessageBox::Yes << true << 1 << true;
    QTest::newRow("declined") << QMessageBox::No << true << 1 << false;
    // The offscreen platform has no handler for local files, like a desktop without one.
    QTest::newRow("no installer to open it") << QMessageBox::Yes << false << 2 << false;
}

void UpdateDownloadDialogTest::systemPackageGoesToTheInstaller()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, installerKnown);
    QFETCH(int, boxes);
    QFETCH(bool, opened);
    FileOpener opener;
    if (installerKnown)
        QDesktopServices::setUrlHandler("file", &opener, "Open");
    const auto forget = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });

    MessageBoxCatcher catcher;
    catcher.AnswerNext(answer);
    UpdateDownloadDlg dialog(
        18, OfferFor(m_process->BaseUrl() + "/packages/QRVNassistant-1.0.3.0.zip"),
        m_downloadFolder, m_root->path(), InstallKind(InstallKind::Kind::SystemPackage));
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsDownloading(), 20000);
    const QString package = m_downloadFolder + "/QRVNassistant-1.0.3.0.zip";
    QCOMPARE(dialog.PackagePath(), package);
    QVERIFY(!dialog.Recorded());
    QVERIFY(!dialog.Display().Failed());
    // The question comes once the window has ended.
    QVERIFY(catcher.Boxes().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(catcher.Boxes().size(), boxes, 5000);
    QCOMPARE(finished.size(), 1);
    QVERIFY(!dialog.isVisible());

    const MessageBoxCatcher::Shown& question = catcher.Boxes().first();
    QCOMPARE(
        question.text,
        QStringLiteral("新版本的安装包已下载到：\n%1\n\n是否现在用系统的软件包安装程序打开它？")
            .arg(package));
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    if (boxes == 2)
        QCOMPARE(catcher.Boxes().at(1).text,
                 QStringLiteral("无法打开软件包安装程序，请在文件管理器中双击安装包进行安装：\n%1")
                     .arg(package));
    QCOMPARE(opener.opened, opened ? QList<QUrl>{QUrl::fromLocalFile(package)} : QList<QUrl>{});
    // The package stays where the user was told it is; nothing is left for Update.
    QCOMPARE(FilesIn(m_downloadFolder), QStringList{"QRVNassistant-1.0.3.0.zip"});
    QVERIFY(!QFileInfo::exists(m_root->filePath("update.txt")));
}

QTEST_MAIN(UpdateDownloadDialogTest)
#include "tst_update_download_dialog.moc"
