#include "UpdateDownloadDlg.h"

#include "AppMessageBox.h"
#include "CUpdateEntity.h"
#include "DownloadProgress.h"
#include "SkinImage.h"
#include "UiFont.h"
#include "WorkerReply.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <thread>

QString UpdateDownloadDlg::PackageReadyMessage(const QString& packagePath)
{
    return QStringLiteral("新版本的安装包已下载到：\n%1\n\n是否现在用系统的软件包安装程序打开它？")
        .arg(QDir::toNativeSeparators(packagePath));
}

QString UpdateDownloadDlg::OpenFailedMessage(const QString& packagePath)
{
    return QStringLiteral("无法打开软件包安装程序，请在文件管理器中双击安装包进行安装：\n%1")
        .arg(QDir::toNativeSeparators(packagePath));
}

UpdateDownloadDlg::UpdateDownloadDlg(int productId, const Json::Value& reply,
                                     const QString& downloadFolder, const QString& dataRoot,
                                     InstallKind kind, QWidget* parent)
    : CYUiEntity(parent)
    , m_kind(kind)
    , m_reply(std::make_shared<WorkerReply>(this))
{
    InitSkin(false, false);

    m_percentTimer.setInterval(kPercentTickMs);
    connect(&m_percentTimer, &QTimer::timeout, this, [this] {
        if (m_display.UpdatePercent(DownloadProgress.totalBytes, DownloadProgress.doneBytes))
            update();
    });
    m_textTimer.setInterval(DownloadDisplay::kSampleIntervalMs);
    connect(&m_textTimer, &QTimer::timeout, this, [this] {
        m_display.UpdateTexts(DownloadProgress.totalBytes, DownloadProgress.doneBytes);
        // Also before the size is known, so a silent service still shows the line moving.
        update();
    });

    StartWorker(productId, reply, downloadFolder, dataRoot);
    m_percentTimer.start();
    m_textTimer.start();
}

UpdateDownloadDlg::~UpdateDownloadDlg()
{
    m_reply->Close();
}

void UpdateDownloadDlg::StartWorker(int productId, const Json::Value& reply,
                                    const QString& downloadFolder, const QString& dataRoot)
{
    // The counters describe this window's download only.
    DownloadProgress.totalBytes = 0;
    DownloadProgress.doneBytes = 0;
    m_sinceStart.start();
    std::thread([this, channel = m_reply, productId, reply, downloadFolder, dataRoot,
                 kind = m_kind] {
        const CUpdateEntity::Outcome outcome =
            CUpdateEntity::RunFromReply(productId, reply, downloadFolder, dataRoot, kind);
        channel->Post([this, outcome] { OnWorkerDone(outcome); });
    }).detach();
}

void UpdateDownloadDlg::OnWorkerDone(const CUpdateEntity::Outcome& outcome)
{
    m_downloading = false;
    m_recorded = outcome.recorded;
    m_packagePath = outcome.packagePath;
    // A package the updater is not told about is as good as none.
    const bool handedOn = m_kind.UsesUpdater() ? m_recorded : !m_packagePath.isEmpty();
    if (handedOn)
        m_display.MarkDone(DownloadProgress.totalBytes, DownloadProgress.doneBytes,
                           m_sinceStart.elapsed());
    else
        m_display.MarkFailed();
    update();
    if (!outcome.message.isEmpty())
        AppMessageBox::Show(this, outcome.message, QString(), QMessageBox::Ok,
                            QMessageBox::Warning);
    QTimer::singleShot(kEndDelayMs, Qt::PreciseTimer, this, [this] {
        done(QDialog::Rejected);
        if (!m_kind.UsesUpdater() && !m_packagePath.isEmpty())
            OfferPackageInstaller();
    });
}

void UpdateDownloadDlg::OfferPackageInstaller() const
{
    // The package's default handler is the desktop's package installer.
    if (AppMessageBox::Ask(nullptr, PackageReadyMessage(m_packagePath)) &&
        !QDesktopServices::openUrl(QUrl::fromLocalFile(m_packagePath)))
        AppMessageBox::Show(nullptr, OpenFailedMessage(m_packagePath), QString(), QMessageBox::Ok,
                            QMessageBox::Warning);
}

void UpdateDownloadDlg::LoadSkinImages()
{
    SetTitleAndSize(QString(), kWidth, kHeight);
    setWindowTitle(kTitle);
    m_bar = SkinImage::Load(SkinImage::Folder() + QStringLiteral("/liuc_bar.png"));
}

void UpdateDownloadDlg::PaintContent(QPainter& painter)
{
    painter.setFont(m_labelFont);
    painter.setPen(Qt::white);
    painter.drawText(QRect(40, 10, WindowRect().width() - 80, 20),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, kTitle);

    const int h = m_bar.height();
    // Empty bar: left end, a 506-pixel track, right end.
    DrawImagePart(m_bar, kBarX, kBarY, 4, h, 0, 0, 4, h);
    DrawImagePart(m_bar, kBarX + 4, kBarY, 506, h, 5, 0, 1, h);
    DrawImagePart(m_bar, kBarX + 510, kBarY, 4, h, 16, 0, 4, h);
    // Filled part, inside the track's frame: 5 pixels a percent after its left end.
    if (m_display.Percent() > 0) {
        DrawImagePart(m_bar, kBarX + 3, kBarY + 1, 4, h - 2, 20, 1, 4, h - 2);
        DrawImagePart(m_bar, kBarX + 7, kBarY + 1, m_display.FillWidth() + 3, h - 2, 28, 1, 4,
                      h - 2);
    }

    const QColor statusColour = m_display.Failed() ? QColor(204, 0, 0) : QColor(Qt::black);
    DrawTextAt(m_display.PercentLine(), 250, 95, Qt::black, 14, true);
    DrawTextAt(m_display.StatusText(), 45, 45, statusColour, 14, true);
    // A long line is moved left so that it ends with the bar instead of being cut.
    const QString sizes = m_display.SizesLine();
    const int sizesWidth =
        QFontMetrics(UiFont::Make(UiFont::Face::Arial, 14)).horizontalAdvance(sizes);
    DrawTextAt(sizes, std::min(330, kBarX + 514 - sizesWidth), 45, Qt::black, 14, true);
}

void UpdateDownloadDlg::ReleaseSkinImages()
{
    m_bar = QImage();
}

void UpdateDownloadDlg::keyPressEvent(QKeyEvent* event)
{
    // Nothing to confirm or cancel: Enter and Esc do not end the window.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    CYUiEntity::keyPressEvent(event);
}

void UpdateDownloadDlg::closeEvent(QCloseEvent* event)
{
    // Ending the program half-way would leave a partial package behind.
    if (m_downloading) {
        event->ignore();
        return;
    }
    CYUiEntity::closeEvent(event);
}
