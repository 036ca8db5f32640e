#pragma once

#include "CYUiEntity.h"
#include "FileOps.h"
#include "UpdateInstaller.h"

#include <QElapsedTimer>

#include <chrono>

class QLabel;

// The updater's only window: it says that an update runs while the installer checks that the
// main program has ended, then hides while the installer does its work.
class CmvkUpdateDlg : public CYUiEntity {
    Q_OBJECT
public:
    struct Settings {
        UpdaterPaths paths;
        QString logFolder = QStringLiteral("log");
        // Lets the main program finish ending before it is looked for.
        std::chrono::milliseconds startWait{2000};
        std::chrono::milliseconds workWait{1500};
        // A main program still found is given this long to end (it may be sending its end
        // report) before the update is refused.
        std::chrono::milliseconds endWait{10000};
    };

    explicit CmvkUpdateDlg(Settings settings, QWidget* parent = nullptr);

    static constexpr int TextControlId = 1000;
    // How often a main program that is ending is looked for again.
    static constexpr int kEndPollMs = 200;
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 96;
    inline static const QString kTitle = QStringLiteral("Quorvane升级");

signals:
    // The work is over (installed, nothing to install, or refused); the program should end.
    void WorkEnded();

protected:
    void LoadSkinImages() override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Begin();
    void CheckMainProgram();
    void RefuseWhileRunning();
    void OnWorkTimer();
    void ShowAbout();

    Settings m_settings;
    FileOps m_ops;
    UpdateInstaller m_installer;
    QLabel* m_text = nullptr;
    bool m_begun = false;
    QElapsedTimer m_endWaited;
};
