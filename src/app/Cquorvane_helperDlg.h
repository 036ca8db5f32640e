#pragma once

#include "AppPaths.h"
#include "CSystemTray.h"
#include "CYUiEntity.h"
#include "CZelkMenu.h"
#include "ExpansionRun.h"
#include "ExpansionSettings.h"
#include "KeywordImport.h"
#include "MainLayout.h"

#include <QFutureWatcher>
#include <QImage>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>

class CScrollLink;
class CYButton;
class CYCheckBox;
class CYListCtrl;
class QComboBox;
class QLabel;
class QLineEdit;
class TemplatePanel;
class TemplateStore;
class customwords_Dlg;
class xedit;

// The program's one main window: the template panels on the left, the keyword box and region
// choice in the middle, the result list on the right. It wires the controls to the expansion
// run and the template store and draws its own background; the rules live in those classes.
class Cquorvane_helperDlg : public CYUiEntity {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("Quorvane");
    static inline const QString kTitle = QStringLiteral("FarlaneMorvikQuorvane");
    static inline const QString kTemplatesCaption = QStringLiteral("已有模板");
    static inline const QString kTemplatesUnit = QStringLiteral("个");
    static inline const QString kResultsCaption = QStringLiteral("拓词结果:");
    static inline const QString kKeywordHint =
        QStringLiteral("请输入关键词，每行一个，建议不超过500行，按回车键换行");
    static inline const QString kWaitingStatus = QStringLiteral("等待登录");
    static inline const QString kBusyRefusal = QStringLiteral("长尾词正在运行中，请勿关闭！");
    static inline const QString kCloseQuestion = QStringLiteral("确认关闭Quorvane吗？");
    static inline const QString kQuestionTitle = QStringLiteral("询问");
    static inline const QString kAboutItem = QStringLiteral("关于 quorvane_helper(&A)...");
    static constexpr int kKeywordLimit = 1000000;
    static constexpr int kSignInDelayMs = 100;
    // A run or import that takes longer than this shows that the program is busy.
    static constexpr int kBusyDelayMs = 200;

    Cquorvane_helperDlg(TemplateStore& store, const AppPaths& paths, QWidget* parent = nullptr);
    ~Cquorvane_helperDlg() override;

    // The caption and status line of a signed-in account.
    static QString SignedInCaption(const QString& accountName);
    static QString SignedInStatus(const QString& accountName, const QString& localTime);
    static QString VersionText();

    void SetStatusText(const QString& text);
    QString StatusText() const { return m_status; }
    QString TickCounterText() const { return m_tickCounter; }
    QString TemplateTotalText() const { return m_templateTotal; }
    QString VersionLine() const { return m_version; }

    TemplatePanel* Panel(int index) const { return m_panels[size_t(index)]; }
    bool IsPanelShown(int index) const { return m_panelShown[size_t(index)]; }
    CYListCtrl* ResultListCtrl() const { return m_results; }
    xedit* KeywordBox() const { return m_keywords; }
    ExpansionRun& Run() { return m_run; }
    CZelkMenu& ResultMenu() { return m_resultMenu; }
    MainLayout CurrentLayout() const;
    // True while an expansion, a copy or an export runs: the buttons that start them are then
    // disabled.
    bool IsBusy() const;

    // Recomputes the three group counts and the total, and lays the left column out again.
    void RefreshTemplateCounters();

    // Shows the sign-in dialog modally over the window and returns its result (Accepted,
    // Rejected, or anything else for "nothing happened").
    using SignInRunner = std::function<int(QWidget* owner)>;
    void SetSignInRunner(SignInRunner runner) { m_signInRunner = std::move(runner); }
    // Caption and status line of the account that has just signed in.
    void ShowSignedIn();

    CSystemTray& Tray() { return m_tray; }
    CZelkMenu& MainMenu() { return m_mainMenu; }
    // "预计 N 条": the phrases the next run would give, as the controls stand.
    QString EstimateText() const;
    const ExpansionSettings& Settings() const { return m_settings; }
    CZelkMenu& WindowMenu() { return m_windowMenu; }
    CScrollLink* Banner(int index) const { return index == 0 ? m_banner : m_banner1; }

public slots:
    void accept() override {} // Enter never ends the window
    void reject() override; // Esc is filtered; the close commands and the window manager come here

protected:
    void LoadSkinImages() override;
    void LayoutControls() override;
    void PaintContent(QPainter& painter) override;
    void ReleaseSkinImages() override;

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CYButton* MakeButton(int id, const QString& caption = QString());
    QLabel* MakeLabel(int id, const QString& text);
    void CreatePanels();
    void FillProvinces();
    void FillCities();
    RegionChoice CurrentRegion() const;
    QHash<int, QSize> ControlSizes() const;
    void LayOutLeftColumn();
    void PlacePanels(const MainLayout& layout);
    void UpdateMaxButton();

    void RunSignIn();
    void OnCommand(int id);
    void OnTrayNotify(const TrayNotifyEvent& event);
    void ShowMainMenu(bool fromTray);
    void ShowWindowMenu(const QPoint& at);
    void CancelAutoLogin();
    void StartPromotionLines();
    void OnStart();
    void OnRunFinished(ExpansionRun::Outcome outcome);
    void OnResultsShown();
    void RebuildRows();
    void SetRunControlsEnabled(bool enabled);
    void ShowBusy(bool busy);
    void OnImport();
    void ImportFile(const QString& path);
    void OnImportRead();
    void RefreshEstimate();
    void OnSettingsChanged();
    void OnCopy();
    void OnCopyReady(const QString& text);
    void OnExport();
    void OnExportFinished(bool written, const ResultExport::Target& target, const QString& note);
    void OnClearAll();
    void OnClearTicked();
    void OnNewTemplate();
    void TogglePanel(int index);
    void RefreshTickCounter();
    QString ResultRowText(int row, int column) const;
    void EndProgram();

    TemplateStore& m_store;
    AppPaths m_paths;
    ExpansionRun m_run;

    CYButton* m_close;
    CYButton* m_max;
    CYButton* m_min;
    CYButton* m_menu;
    CYButton* m_feedback;
    std::array<CYButton*, 3> m_toggles;
    std::array<QLabel*, 3> m_groupCounts;
    CYButton* m_insert;
    xedit* m_importPath;
    CYButton* m_import;
    CYCheckBox* m_regionSwitch;
    QComboBox* m_provinces;
    QComboBox* m_cities;
    xedit* m_keywords;
    CYButton* m_start;
    CYListCtrl* m_results;
    CYButton* m_clearAll;
    CYButton* m_clearTicked;
    CYButton* m_copy;
    CYButton* m_export;
    CScrollLink* m_banner;
    CScrollLink* m_banner1;
    CYCheckBox* m_dedupe;
    CYCheckBox* m_lengthLimit;
    QLineEdit* m_maxLength;
    QLabel* m_estimate;
    ExpansionSettings m_settings;
    QTimer m_estimateTimer;
    std::array<TemplatePanel*, 3> m_panels{};
    customwords_Dlg* m_customPanel = nullptr;
    std::array<bool, 3> m_panelShown{true, true, true};

    CZelkMenu m_resultMenu;
    CZelkMenu m_mainMenu;
    CZelkMenu m_windowMenu;
    CSystemTray m_tray;
    SignInRunner m_signInRunner;
    QTimer m_signInTimer;
    QTimer m_busyTimer;
    QTimer m_trayWatch;
    bool m_busyShown = false;
    // From "开始拓词" until the run's rows are in the list: clearing then would be undone by the
    // rows that arrive, so it waits, and so do the controls of the rows.
    bool m_runPending = false;
    bool m_signInOffered = false;
    bool m_signInOpen = false;
    bool m_ending = false;
    QFutureWatcher<KeywordImport::Result> m_importRead;

    QString m_templateTotal = QStringLiteral("0");
    QString m_tickCounter = QStringLiteral("0/0");
    QString m_status;
    QString m_version;
    QFont m_listFont;
    QFont m_keywordFont;
    QImage m_topBand;
    QImage m_bottomBand;
    QImage m_bottomRight;
    QImage m_strip;
    QImage m_speaker;
};
