#pragma once

#include "CUpdateEntity.h"
#include "CYUiEntity.h"
#include "DownloadDisplay.h"
#include "InstallKind.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <json/value.h>

#include <memory>

class WorkerReply;

// The window that fetches an offered update. Run it modally with the update check's reply: a
// worker downloads the package into downloadFolder and, once it is complete, records it in
// update.txt in dataRoot; the window shows the progress and ends by itself two seconds after
// the worker has finished, whatever the outcome. A failed download says so in the status line.
// It has no buttons, and it cannot be closed while the worker runs. On a system package's copy
// nothing is recorded: as it ends, the window says where the package lies and offers to open it
// with the desktop's package installer.
class UpdateDownloadDlg : public CYUiEntity {
    Q_OBJECT
public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 130;
    static constexpr int kPercentTickMs = 300;
    static constexpr int kEndDelayMs = 2000;
    static constexpr int kBarX = 45;
    static constexpr int kBarY = 70;
    inline static const QString kTitle = QStringLiteral("Quorvane升级");

    static QString PackageReadyMessage(const QString& packagePath);
    static QString OpenFailedMessage(const QString& packagePath);

    UpdateDownloadDlg(int productId, const Json::Value& reply, const QString& downloadFolder,
                      const QString& dataRoot, InstallKind kind = {}, QWidget* parent = nullptr);
    ~UpdateDownloadDlg() override;

    bool IsDownloading() const { return m_downloading; }
    // True once the package arrived and update.txt names it.
    bool Recorded() const { return m_recorded; }
    // The package once it arrived whole, else empty.
    const QString& PackagePath() const { return m_packagePath; }
    const DownloadDisplay& Display() const { return m_display; }

protected:
    void LoadSkinImages() override;
    void PaintContent(QPainter& painter) override;
    void ReleaseSkinImages() override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void StartWorker(int productId, const Json::Value& reply, const QString& downloadFolder,
                     const QString& dataRoot);
    void OnWorkerDone(const CUpdateEntity::Outcome& outcome);
    void OfferPackageInstaller() const;

    DownloadDisplay m_display;
    QImage m_bar;
    QTimer m_percentTimer;
    QTimer m_textTimer;
    QElapsedTimer m_sinceStart;
    bool m_downloading = true;
    bool m_recorded = false;
    QString m_packagePath;
    InstallKind m_kind;
    std::shared_ptr<WorkerReply> m_reply;
};
