#pragma once

#include "CYUiEntity.h"
#include "DownloadDisplay.h"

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
// It has no buttons, and it cannot be closed while the worker runs.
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

    UpdateDownloadDlg(int productId, const Json::Value& reply, const QString& downloadFolder,
                      const QString& dataRoot, QWidget* parent = nullptr);
    ~UpdateDownloadDlg() override;

    bool IsDownloading() const { return m_downloading; }
    // True once the package arrived and update.txt names it.
    bool Recorded() const { return m_recorded; }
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
    void OnWorkerDone(bool recorded, const QString& message);

    DownloadDisplay m_display;
    QImage m_bar;
    QTimer m_percentTimer;
    QTimer m_textTimer;
    QElapsedTimer m_sinceStart;
    bool m_downloading = true;
    bool m_recorded = false;
    std::shared_ptr<WorkerReply> m_reply;
};
