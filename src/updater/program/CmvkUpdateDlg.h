#pragma once

#include "FileOps.h"
#include "UpdateInstaller.h"

#include <QDialog>

#include <chrono>

class QLabel;

// The updater's only window: it says that an update runs while the installer checks that the
// main program has ended, then hides while the installer does its work.
class CmvkUpdateDlg : public QDialog {
    Q_OBJECT
public:
    struct Settings {
        UpdaterPaths paths;
        QString logFolder = QStringLiteral("log");
        // Lets the main program finish ending before it is looked for.
        std::chrono::milliseconds startWait{2000};
        std::chrono::milliseconds workWait{1500};
    };

    explicit CmvkUpdateDlg(Settings settings, QWidget* parent = nullptr);

    static constexpr int TextControlId = 1000;

signals:
    // The work is over (installed, nothing to install, or refused); the program should end.
    void WorkEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Begin();
    void OnWorkTimer();
    void ShowAbout();

    Settings m_settings;
    FileOps m_ops;
    UpdateInstaller m_installer;
    QLabel* m_text = nullptr;
    bool m_begun = false;
};
