#include "Cquorvane_helperDlg.h"

#include "AccountStore.h"
#include "AppMessageBox.h"
#include "CAboutDlg.h"
#include "CCommandEvent.h"
#include "CScrollLink.h"
#include "CYButton.h"
#include "CYCheckBox.h"
#include "CYListCtrl.h"
#include "ControlMessages.h"
#include "MainWindowIds.h"
#include "ModalDialog.h"
#include "OnlineConfig.h"
#include "OpenUrlInBrowser.h"
#include "ProductInfo.h"
#include "ProgramIcon.h"
#include "PromotionLines.h"
#include "RegionTable.h"
#include "SignIn.h"
#include "SkinImage.h"
#include "SkinnedComboBox.h"
#include "SkinnedInputs.h"
#include "TemplateStore.h"
#include "TextRules.h"
#include "UiFont.h"
#include "aboutDlg.h"
#include "askwords_Dlg.h"
#include "customwords_Dlg.h"
#include "feedback_Dlg.h"
#include "inserttemplate_Dlg.h"
#include "normalwords_Dlg.h"
#include "structure_Dlg.h"
#include "xedit.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

using namespace MainWindowIds;

namespace {

const QColor kFrameColour(212, 212, 212);
const QColor kCountColour(250, 130, 2);
const QColor kTickCounterColour(255, 0, 0);

const QString kImportTitle = QStringLiteral("请选择要导入的关键词");
const QString kExportTitle = QStringLiteral("请选择保存目录");
const QString kFileFilter = QStringLiteral("TXT Files (*.txt);;CSV Files (*.csv)");
// In the order of ResultExport::Format.
const QStringList kExportFilters = {QStringLiteral("TXT Files (*.txt)"),
                                    QStringLiteral("CSV Files (*.csv)"),
                                    QStringLiteral("Excel Files (*.xlsx)")};
// The ad platforms' bulk import: plans, units and keywords, after the structure dialog.
const QStringList kStructureFilters = {QStringLiteral("投放结构 (*.xlsx)"),
                                       QStringLiteral("投放结构 (*.csv)")};
const ResultExport::Format kStructureFormats[] = {ResultExport::Format::Xlsx,
                                                  ResultExport::Format::Csv};

struct PanelButton {
    const char* open;   // image while the panel is shown
    const char* closed; // image while it is hidden
};
const PanelButton kPanelButtons[] = {
    {"btn_ask_shensuo1.png", "btn_ask_shensuo.png"},
    {"btn_normal_shensuo1.png", "btn_normal_shensuo.png"},
    {"btn_custom_shensuo1.png", "btn_custom_shensuo.png"},
};
const QString kCollapse = QStringLiteral("收缩");
const QString kExpand = QStringLiteral("展开");

QString SkinPath(const char* name)
{
    return SkinImage::PathOf(QString::fromLatin1(name));
}

} // namespace

Cquorvane_helperDlg::Cquorvane_helperDlg(TemplateStore& store, const AppPaths& paths,
                                         QWidget* parent)
    : CYUiEntity(parent)
    , m_store(store)
    , m_paths(paths)
    , m_listFont(UiFont::MakeForLineHeight(UiFont::Face::YaHei, 18, 100))
    , m_keywordFont(UiFont::MakeForLineHeight(UiFont::Face::YaHei, 20, 100))
{
    // The promotion lines come first so that the buttons above them stay on top.
    m_banner = new CScrollLink(this);
    SetControlId(m_banner, kBanner);
    m_banner1 = new CScrollLink(this);
    SetControlId(m_banner1, kBanner1);

    m_close = MakeButton(kClose);
    m_max = MakeButton(kMax);
    m_min = MakeButton(kMin);
    m_menu = MakeButton(kMenu);
    m_feedback = MakeButton(kFeedback);
    m_toggles = {MakeButton(kToggleAsk, kCollapse), MakeButton(kToggleNormal, kCollapse),
                 MakeButton(kToggleCustom, kCollapse)};
    MakeLabel(kLabelAsk, QStringLiteral("问词模板"));
    MakeLabel(kLabelNormal, QStringLiteral("常规词模板"));
    MakeLabel(kLabelCustom, QStringLiteral("自定义模板"));
    m_groupCounts = {MakeLabel(kCountAsk, QString()), MakeLabel(kCountNormal, QString()),
                     MakeLabel(kCountCustom, QString())};
    m_insert = MakeButton(kInsert, QStringLiteral("新增模板"));

    MakeLabel(kImportLabel, QStringLiteral("导入关键词"));
    m_importPath = new xedit(this);
    SetControlId(m_importPath, kImportPath);
    m_import = MakeButton(kImport, QStringLiteral("导入"));
    MakeLabel(kRegionLabel, QStringLiteral("设置地域"));
    m_provinces = new SkinnedComboBox(this);
    SetControlId(m_provinces, kProvince);
    m_cities = new SkinnedComboBox(this);
    SetControlId(m_cities, kCity);
    m_regionSwitch = new CYCheckBox(QStringLiteral("启用地域"), this);
    SetControlId(m_regionSwitch, kRegionSwitch);

    m_keywords = new xedit(this);
    SetControlId(m_keywords, kKeywords);
    m_start = MakeButton(kStart, QStringLiteral("开始拓词"));

    m_results = new CYListCtrl(this);
    SetControlId(m_results, kResults);
    m_clearAll = MakeButton(kClearAll, QStringLiteral("清除全部"));
    m_clearTicked = MakeButton(kClearTicked, QStringLiteral("清除选中"));
    m_copy = MakeButton(kCopy, QStringLiteral("复制选中词"));
    m_export = MakeButton(kExport, QStringLiteral("导出选中词"));
    m_dedupe = new CYCheckBox(QStringLiteral("去除重复"), this);
    SetControlId(m_dedupe, kDedupe);
    m_lengthLimit = new CYCheckBox(QStringLiteral("长度上限"), this);
    SetControlId(m_lengthLimit, kLengthLimit);
    m_maxLength = new QLineEdit(this);
    SetControlId(m_maxLength, kMaxLength);
    m_maxLength->setValidator(
        new QIntValidator(1, ExpansionSettings::kLargestMaxLength, m_maxLength));
    m_maxLength->setAlignment(Qt::AlignCenter);
    m_maxLength->setToolTip(QStringLiteral("每条结果最多的字数"));
    m_dedupe->setToolTip(QStringLiteral("同一结果只保留第一次出现的一条"));
    m_lengthLimit->setToolTip(QStringLiteral("去掉字数超过上限的结果"));
    m_estimate = MakeLabel(kEstimate, QString());

    for (QComboBox* box : {m_provinces, m_cities}) {
        box->setFont(m_listFont);
        box->setMaxVisibleItems(15);
    }

    m_resultMenu.SetItemHeight(customwords_Dlg::kMenuItemHeight);
    m_resultMenu.AppendItem(customwords_Dlg::kDeleteItem, kDeleteTicked);
    m_mainMenu.AppendItem(QStringLiteral("访问官网"), kVisitSite);
    m_mainMenu.AppendItem(QStringLiteral("取消自动登录"), kCancelAutoLogin);
    m_mainMenu.AppendItem(QStringLiteral("关于我们"), kAbout);
    m_mainMenu.AppendItem(QStringLiteral("退出软件"), kQuit);
    CZelkMenu::SetColor(1, Qt::white);
    CZelkMenu::SetColor(0, QColor(37, 130, 200));

    InitSkin(true, false);
    setWindowIcon(ProgramIcon());
    m_version = VersionText();
    SetTitleAndSize(kCaption, 0, 0);

    m_keywords->SetMultiLine(true);
    m_keywords->SetVerticalCentring(false);
    m_keywords->SetHint(kKeywordHint);
    m_keywords->SetText(kKeywordHint);
    m_status = kWaitingStatus;

    // The run options as the user left them; a fresh start has both off.
    m_settings = ExpansionSettings::Load(m_paths.configFolder);
    m_dedupe->setChecked(m_settings.dedupe);
    m_lengthLimit->setChecked(m_settings.limitLength);
    m_maxLength->setText(QString::number(m_settings.maxLength));
    m_maxLength->setEnabled(m_settings.limitLength);

    // Without a notification area the window simply goes on without its icon.
    m_tray.AddIcon(this, WM_TRAY_NOTIFY, kCaption, ProgramIcon(), kTrayIconId);

    RefreshTemplateCounters();
    m_results->AddColumn(QStringLiteral("序号"), MainLayout::kNumberColumnWidth);
    m_results->AddColumn(QStringLiteral("拓词列表"),
                         MainLayout::ResultColumnWidth(AvailableArea().width()));
    m_results->Initialise();
    m_results->SetLastColumnFills(true);
    m_results->SetTextProvider([this](int row, int column) { return ResultRowText(row, column); });

    StartPromotionLines();
    FillProvinces();
    CreatePanels();
    LayoutControls();

    m_keywords->setFont(m_keywordFont);
    m_keywords->SetLimitText(kKeywordLimit);
    RefreshTickCounter();

    connect(m_close, &CYButton::clicked, this, &Cquorvane_helperDlg::reject);
    connect(m_max, &CYButton::clicked, this, [this] {
        ToggleMaximised();
        UpdateMaxButton();
    });
    connect(m_min, &CYButton::clicked, this, &QWidget::showMinimized);
    connect(m_menu, &CYButton::clicked, this, [this] { ShowMainMenu(false); });
    connect(m_feedback, &CYButton::clicked, this, [this] {
        feedback_Dlg feedback(this);
        ModalDialog::Run(feedback);
    });
    connect(m_start, &CYButton::clicked, this, &Cquorvane_helperDlg::OnStart);
    connect(m_insert, &CYButton::clicked, this, &Cquorvane_helperDlg::OnNewTemplate);
    connect(m_import, &CYButton::clicked, this, &Cquorvane_helperDlg::OnImport);
    connect(m_copy, &CYButton::clicked, this, &Cquorvane_helperDlg::OnCopy);
    connect(m_export, &CYButton::clicked, this, &Cquorvane_helperDlg::OnExport);
    connect(m_clearAll, &CYButton::clicked, this, &Cquorvane_helperDlg::OnClearAll);
    connect(m_clearTicked, &CYButton::clicked, this, &Cquorvane_helperDlg::OnClearTicked);
    for (int i = 0; i < 3; ++i)
        connect(m_toggles[size_t(i)], &CYButton::clicked, this, [this, i] { TogglePanel(i); });
    connect(m_regionSwitch, &CYCheckBox::toggled, this, [this](bool on) {
        m_provinces->setEnabled(on);
        m_cities->setEnabled(on);
    });
    connect(m_provinces, &QComboBox::currentIndexChanged, this, &Cquorvane_helperDlg::FillCities);
    connect(m_results, &CYListCtrl::contextMenuRequested, this, [this](const QPoint& at, int) {
        if (m_results->AnchorRow() >= 0)
            m_resultMenu.TrackPopup(at, this);
    });

    connect(&m_run, &ExpansionRun::runFinished, this, &Cquorvane_helperDlg::OnRunFinished);
    connect(&m_run, &ExpansionRun::copyReady, this, &Cquorvane_helperDlg::OnCopyReady);
    connect(&m_run, &ExpansionRun::exportFinished, this, &Cquorvane_helperDlg::OnExportFinished);
    connect(&m_importRead, &QFutureWatcherBase::finished, this, &Cquorvane_helperDlg::OnImportRead);

    // The expected count follows every input of a run; typing is given a moment to settle.
    m_estimateTimer.setSingleShot(true);
    m_estimateTimer.setInterval(150);
    connect(&m_estimateTimer, &QTimer::timeout, this, &Cquorvane_helperDlg::RefreshEstimate);
    const auto estimateSoon = [this] { m_estimateTimer.start(); };
    connect(m_keywords, &QPlainTextEdit::textChanged, this, estimateSoon);
    for (TemplatePanel* panel : m_panels)
        connect(panel, &TemplatePanel::ticksChanged, this, estimateSoon);
    connect(m_regionSwitch, &CYCheckBox::toggled, this, estimateSoon);
    connect(m_provinces, &QComboBox::currentIndexChanged, this, estimateSoon);
    connect(m_cities, &QComboBox::currentIndexChanged, this, estimateSoon);
    connect(m_dedupe, &CYCheckBox::toggled, this, &Cquorvane_helperDlg::OnSettingsChanged);
    connect(m_lengthLimit, &CYCheckBox::toggled, this, &Cquorvane_helperDlg::OnSettingsChanged);
    connect(m_maxLength, &QLineEdit::textEdited, this, &Cquorvane_helperDlg::OnSettingsChanged);
    connect(m_maxLength, &QLineEdit::editingFinished, this,
            [this] { m_maxLength->setText(QString::number(m_settings.maxLength)); });
    // A file dropped on the keyword box is imported as "导入" would import it.
    m_keywords->viewport()->installEventFilter(this);
    RefreshEstimate();

    m_busyTimer.setSingleShot(true);
    m_busyTimer.setInterval(kBusyDelayMs);
    connect(&m_busyTimer, &QTimer::timeout, this, [this] { ShowBusy(true); });
    // A hidden window comes back by itself if the notification area goes away (a panel that
    // crashed or was removed), as nothing else could bring it back.
    m_trayWatch.setInterval(1000);
    connect(&m_trayWatch, &QTimer::timeout, this, [this] {
        if (isVisible()) {
            m_trayWatch.stop();
        } else if (!m_tray.IsAdded()) {
            m_trayWatch.stop();
            ShowMaximised();
        }
    });
    m_signInTimer.setSingleShot(true);
    m_signInTimer.setInterval(kSignInDelayMs);
    connect(&m_signInTimer, &QTimer::timeout, this, &Cquorvane_helperDlg::RunSignIn);

    qApp->installEventFilter(this);
}

Cquorvane_helperDlg::~Cquorvane_helperDlg()
{
    if (m_busyShown)
        QGuiApplication::restoreOverrideCursor();
}

QString Cquorvane_helperDlg::SignedInCaption(const QString& accountName)
{
    return QStringLiteral("%1-FarlaneMorvikQuorvane").arg(accountName);
}

QString Cquorvane_helperDlg::SignedInStatus(const QString& accountName, const QString& localTime)
{
    return QStringLiteral("【%1】登录时间：%2").arg(accountName, localTime);
}

QString Cquorvane_helperDlg::VersionText()
{
    return TextRules::Trim(QStringLiteral("版本:%1").arg(QString::fromUtf8(ProductInfo::kVersion)));
}

CYButton* Cquorvane_helperDlg::MakeButton(int id, const QString& caption)
{
    auto* b = new CYButton(caption, this);
    SetControlId(b, id);
    return b;
}

QLabel* Cquorvane_helperDlg::MakeLabel(int id, const QString& text)
{
    auto* label = new QLabel(text, this);
    SetControlId(label, id);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

void Cquorvane_helperDlg::LoadSkinImages()
{
    m_topBand = SkinImage::LoadNamed(QStringLiteral("main_top_bk.png"));
    m_bottomBand = SkinImage::LoadNamed(QStringLiteral("main_bottom.png"));
    m_bottomRight = SkinImage::LoadNamed(QStringLiteral("main_bottom_right.png"));
    m_strip = SkinImage::LoadNamed(QStringLiteral("bg.png"));
    m_speaker = SkinImage::LoadNamed(QStringLiteral("laba.png"));

    m_close->SetImage(SkinPath("main_close.png"), 4);
    m_close->SetTooltip(QStringLiteral("关闭"));
    m_max->SetImage(SkinPath(IsMaximised() ? "top_normal.png" : "top_max.png"), 4);
    m_min->SetImage(SkinPath("top_min.png"), 4);
    m_min->SetTooltip(QStringLiteral("最小化"));
    m_menu->SetImage(SkinPath("top_menu.png"), 4);
    m_menu->SetTooltip(QStringLiteral("主菜单"));
    m_feedback->SetImage(SkinPath("top_feedback.png"), 4);
    m_feedback->SetTooltip(QStringLiteral("意见反馈"));
    UpdateMaxButton();

    for (size_t i = 0; i < 3; ++i) {
        CYButton* toggle = m_toggles[i];
        toggle->SetImage(
            SkinPath(m_panelShown[i] ? kPanelButtons[i].open : kPanelButtons[i].closed), 3);
        toggle->setText(m_panelShown[i] ? kCollapse : kExpand);
        toggle->SetTooltip(toggle->text());
    }
    m_insert->SetImage(SkinPath("btn_insert.png"), 4, false, true);
    m_insert->SetCaptionStyle(Qt::white, false, 14, Qt::white);
    m_import->SetImage(SkinPath("btn_import.png"), 4, false, true);
    m_import->SetCaptionStyle(Qt::white, false, 14, Qt::white);
    m_start->SetImage(SkinPath("btn_KSTC.png"), 4, false, true);
    m_start->SetCaptionStyle(Qt::white, true, 16, Qt::white);
    for (CYButton* b : {m_clearAll, m_clearTicked, m_copy, m_export}) {
        b->SetImage(SkinPath("btn_tongyong.png"), 4, false, true);
        b->SetCaptionStyle(Qt::white, false, 14, Qt::white);
    }

    const auto labels = findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (QLabel* label : labels)
        label->setFont(m_bodyFont);
    for (QLabel* count : m_groupCounts) {
        QPalette pal = count->palette();
        pal.setColor(QPalette::WindowText, kCountColour);
        count->setPalette(pal);
    }
    m_regionSwitch->setFont(m_bodyFont);
    for (QWidget* w : std::initializer_list<QWidget*>{m_dedupe, m_lengthLimit, m_maxLength})
        w->setFont(m_bodyFont);
    SkinnedInputs::Style(m_maxLength);
    m_maxLength->setFont(m_bodyFont);
    m_estimate->setFont(m_labelFont);
    // The lines lie over the window's own drawing: the bottom strip, the column lines and the
    // frames of the custom panel and the result list show through them.
    m_banner->SetBackground(Qt::transparent);
    m_banner1->SetBackground(Qt::transparent);
    m_importPath->setFont(m_bodyFont);
}

void Cquorvane_helperDlg::ReleaseSkinImages()
{
    m_topBand = m_bottomBand = m_bottomRight = m_strip = m_speaker = QImage();
}

void Cquorvane_helperDlg::UpdateMaxButton()
{
    m_max->SetImage(SkinPath(IsMaximised() ? "top_normal.png" : "top_max.png"), 4);
    m_max->SetTooltip(IsMaximised() ? QStringLiteral("还原") : QStringLiteral("最大化"));
}

QHash<int, QSize> Cquorvane_helperDlg::ControlSizes() const
{
    QHash<int, QSize> sizes;
    const auto buttons = findChildren<CYButton*>(Qt::FindDirectChildrenOnly);
    for (const CYButton* b : buttons)
        sizes.insert(b->property("qrvnControlId").toInt(), b->sizeHint());
    constexpr int kOptionHeight = 17;
    for (const CYCheckBox* box : {m_dedupe, m_lengthLimit})
        sizes.insert(box->property("qrvnControlId").toInt(),
                     {box->sizeHint().width(), kOptionHeight});
    sizes.insert(kMaxLength, {38, kOptionHeight});

    // Texts as they measure, so that the layout can make room for them.
    for (int id : {kLabelAsk, kLabelNormal, kLabelCustom, kCountAsk, kCountNormal, kCountCustom,
                   kImportLabel, kRegionLabel, kEstimate}) {
        if (const auto* label = qobject_cast<const QLabel*>(ChildById(id)))
            sizes.insert(id, label->sizeHint());
    }
    sizes.insert(kRegionSwitch, m_regionSwitch->sizeHint());
    // The lists are no narrower than the longest province name needs.
    sizes.insert(kProvince, m_provinces->sizeHint());
    const QFontMetrics label(m_labelFont);
    const auto measure = [&](int id, const QString& text) {
        sizes.insert(id, {label.horizontalAdvance(text) + 1, label.height()});
    };
    measure(MainLayout::kTemplatesCaption, kTemplatesCaption);
    measure(MainLayout::kTemplatesTotal, m_templateTotal);
    measure(MainLayout::kTemplatesUnit, kTemplatesUnit);
    measure(MainLayout::kResultsCaption, kResultsCaption);
    measure(MainLayout::kTickCounter, m_tickCounter);
    return sizes;
}

MainLayout Cquorvane_helperDlg::CurrentLayout() const
{
    return MainLayout::Compute(width(), height(), m_panelShown, ControlSizes());
}

void Cquorvane_helperDlg::LayoutControls()
{
    const MainLayout layout = CurrentLayout();
    for (auto it = layout.rects.cbegin(); it != layout.rects.cend(); ++it) {
        if (QWidget* w = ChildById(it.key()))
            w->setGeometry(it.value());
    }
    PlacePanels(layout);
    update();
}

void Cquorvane_helperDlg::LayOutLeftColumn()
{
    const MainLayout layout = CurrentLayout();
    for (int id : {kToggleAsk, kToggleNormal, kToggleCustom, kLabelAsk, kLabelNormal, kLabelCustom,
                   kCountAsk, kCountNormal, kCountCustom, kInsert}) {
        if (QWidget* w = ChildById(id))
            w->setGeometry(layout.Rect(id));
    }
    PlacePanels(layout);
    update();
}

void Cquorvane_helperDlg::PlacePanels(const MainLayout& layout)
{
    for (size_t i = 0; i < 3; ++i) {
        TemplatePanel* panel = m_panels[i];
        if (!panel)
            continue;
        if (m_panelShown[i])
            panel->setGeometry(layout.Rect(MainLayout::kPanels[i]));
        panel->setVisible(m_panelShown[i]);
    }
}

void Cquorvane_helperDlg::CreatePanels()
{
    m_panels[0] = new askwords_Dlg(m_store, this);
    m_panels[1] = new normalwords_Dlg(m_store, this);
    m_customPanel = new customwords_Dlg(m_store, m_paths.configFolder, this);
    m_panels[2] = m_customPanel;
    for (size_t i = 0; i < 3; ++i)
        SetControlId(m_panels[i], MainLayout::kPanels[i]);
    // The upper promotion line overlaps the foot of the custom panel; above it, its text scrolls
    // past whole instead of losing the tops of its characters.
    m_banner->raise();
    connect(m_customPanel, &customwords_Dlg::customTemplatesChanged, this,
            &Cquorvane_helperDlg::RefreshTemplateCounters);
}

void Cquorvane_helperDlg::FillProvinces()
{
    m_regionSwitch->setChecked(true);
    m_provinces->setEnabled(true);
    m_cities->setEnabled(true);
    const QSignalBlocker block(m_provinces);
    m_provinces->clear();
    m_provinces->addItems(RegionTable::ProvinceEntries());
    m_provinces->setCurrentIndex(0);
    FillCities();
}

void Cquorvane_helperDlg::FillCities()
{
    m_cities->clear();
    const QStringList cities = RegionTable::CityEntries(m_provinces->currentText());
    m_cities->addItems(cities);
    if (!cities.isEmpty())
        m_cities->setCurrentIndex(0);
}

RegionChoice Cquorvane_helperDlg::CurrentRegion() const
{
    RegionChoice region;
    region.enabled = m_regionSwitch->isChecked();
    region.province = m_provinces->currentText();
    region.city = m_cities->currentText();
    for (int i = 0; i < m_provinces->count(); ++i)
        region.provinceEntries.append(m_provinces->itemText(i));
    for (int i = 0; i < m_cities->count(); ++i)
        region.cityEntries.append(m_cities->itemText(i));
    return region;
}

void Cquorvane_helperDlg::RefreshTemplateCounters()
{
    const std::array<qsizetype, 3> counts{m_store.AskTemplates().size(),
                                          m_store.NormalTemplates().size(),
                                          m_store.CustomTemplates().size()};
    for (size_t i = 0; i < 3; ++i)
        m_groupCounts[i]->setText(QString::number(counts[i]));
    m_templateTotal = QString::number(m_store.TotalCount());
    LayOutLeftColumn();
}

void Cquorvane_helperDlg::RefreshTickCounter()
{
    const int rows = m_results->RowCount();
    const QString counter = rows > 0
                                ? QStringLiteral("%1/%2").arg(m_results->TickedCount()).arg(rows)
                                : QStringLiteral("0/0");
    const QRect before = CurrentLayout().Rect(MainLayout::kTickCounter);
    m_tickCounter = counter;
    const QRect after = CurrentLayout().Rect(MainLayout::kTickCounter);
    // A counter of another width may move the clear buttons beside it.
    if (after != before)
        LayoutControls();
    else
        update(after.adjusted(-2, -3, 2, 3));
}

void Cquorvane_helperDlg::SetStatusText(const QString& text)
{
    m_status = text;
    update(0, height() - 20, width(), 20);
}

QString Cquorvane_helperDlg::ResultRowText(int row, int column) const
{
    if (column == 0)
        return row < m_run.RowCount() ? QString::number(row + 1) : QString();
    return column == 1 ? m_run.RowText(row) : QString();
}

bool Cquorvane_helperDlg::IsBusy() const
{
    return !m_start->isEnabled() || !m_copy->isEnabled() || !m_export->isEnabled();
}

// ---- painting

void Cquorvane_helperDlg::PaintContent(QPainter& p)
{
    const int w = WindowRect().width();
    const int h = WindowRect().height();
    const MainLayout layout = CurrentLayout();

    DrawImagePart(m_topBand, 0, 0, w, m_topBand.height(), 0, 0, m_topBand.width(),
                  m_topBand.height());
    if (!m_logo.isNull())
        p.drawImage(9, 7, m_logo);
    DrawImagePart(m_bottomBand, 0, h - 28, w, 28, 0, 0, m_bottomBand.width(),
                  m_bottomBand.height());
    if (!m_bottomRight.isNull())
        p.drawImage(w - m_bottomRight.width(), h - m_bottomRight.height(), m_bottomRight);
    const int sw = m_strip.width(), sh = m_strip.height();
    DrawImagePart(m_strip, 1, 35, layout.x1 - 1, 44, 0, 0, sw, sh);
    DrawImagePart(m_strip, layout.x2, 35, w - layout.x2 - 1, 44, 0, 0, sw, sh);
    DrawImagePart(m_strip, 1, h - 60, w - 2, 30, 0, 0, sw, sh);
    if (!m_speaker.isNull())
        p.drawImage(20, h - 53, m_speaker);

    auto text = [&p](const QString& s, int x, int y, const QColor& colour, const QFont& font) {
        p.setFont(font);
        p.setPen(colour);
        p.drawText(QRect(x, y, 2000, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, s);
    };
    text(kTitle, 40, 10, Qt::white, m_labelFont);
    const auto at = [&layout](int id) { return layout.Rect(id).topLeft(); };
    text(kTemplatesCaption, at(MainLayout::kTemplatesCaption).x(), 50, Qt::black, m_labelFont);
    text(m_templateTotal, at(MainLayout::kTemplatesTotal).x(), 50, kCountColour, m_labelFont);
    text(kTemplatesUnit, at(MainLayout::kTemplatesUnit).x(), 50, Qt::black, m_labelFont);
    text(kResultsCaption, at(MainLayout::kResultsCaption).x(), 50, Qt::black, m_labelFont);
    text(m_tickCounter, at(MainLayout::kTickCounter).x(), at(MainLayout::kTickCounter).y(),
         kTickCounterColour, m_labelFont);
    text(m_status, 5, h - 20, Qt::white, m_bodyFont);
    text(m_version, w - 105, h - 20, Qt::white, m_bodyFont);

    p.setPen(QPen(kFrameColour, 1));
    p.setBrush(Qt::NoBrush);
    auto frame = [&p](const QRect& r) { p.drawRect(r.adjusted(-1, -1, 0, 0)); };
    frame(layout.Rect(kResults));
    for (size_t i = 0; i < 3; ++i) {
        if (m_panelShown[i])
            frame(layout.Rect(MainLayout::kPanels[i]));
    }
    p.drawLine(layout.x1, 35, layout.x1, h - 60);
    p.drawLine(layout.x2, 35, layout.x2, h - 60);
}

// ---- events

bool Cquorvane_helperDlg::event(QEvent* e)
{
    const int type = int(e->type());
    if (type == ControlMessages::WM_LIST_CHECK_CHANGED) {
        RefreshTickCounter();
        return true;
    }
    if (type == WM_RESULTS_SHOWN) {
        OnResultsShown();
        return true;
    }
    if (type == CCommandEvent::kType) {
        OnCommand(static_cast<CCommandEvent*>(e)->CommandId());
        return true;
    }
    if (type == WM_TRAY_NOTIFY) {
        OnTrayNotify(*static_cast<TrayNotifyEvent*>(e));
        return true;
    }
    return CYUiEntity::event(e);
}

bool Cquorvane_helperDlg::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_keywords->viewport()) {
        const auto type = e->type();
        if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(e);
            const QList<QUrl> urls = drop->mimeData()->urls();
            if (!urls.isEmpty() && urls.first().isLocalFile()) {
                drop->acceptProposedAction();
                if (type == QEvent::Drop && m_import->isEnabled())
                    ImportFile(urls.first().toLocalFile());
                return true;
            }
        }
    }
    // Esc never closes the window and Space never presses a button or ticks a box; Space still
    // types into the two text boxes.
    if (e->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w == this || isAncestorOf(w))) {
            const auto* keyEvent = static_cast<QKeyEvent*>(e);
            const int key = keyEvent->key();
            if (key == Qt::Key_Escape)
                return true;
            if (key == Qt::Key_Space && keyEvent->modifiers() == Qt::AltModifier) {
                ShowWindowMenu(mapToGlobal(QPoint(0, kCaptionDragHeight)));
                return true;
            }
            if (key == Qt::Key_Space) {
                // Key events go to the focus widget: the receiver is where the space would land.
                const bool typing = w == m_keywords || w == m_importPath ||
                                    m_keywords->isAncestorOf(w) || m_importPath->isAncestorOf(w);
                if (!typing)
                    return true;
            }
        }
    }
    return CYUiEntity::eventFilter(watched, e);
}

void Cquorvane_helperDlg::showEvent(QShowEvent* e)
{
    CYUiEntity::showEvent(e);
    if (!m_signInOffered) {
        m_signInOffered = true;
        m_signInTimer.start();
    }
}

void Cquorvane_helperDlg::changeEvent(QEvent* e)
{
    CYUiEntity::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && IsSkinReady())
        UpdateMaxButton();
}

void Cquorvane_helperDlg::closeEvent(QCloseEvent* e)
{
    // The window manager's close goes through the same sequence as the close button.
    e->ignore();
    reject();
}

void Cquorvane_helperDlg::mousePressEvent(QMouseEvent* e)
{
    // The caption band's right button opens the window menu, as a system caption would.
    if (e->button() == Qt::RightButton && e->position().y() < kCaptionDragHeight) {
        ShowWindowMenu(e->globalPosition().toPoint());
        return;
    }
    CYUiEntity::mousePressEvent(e);
}

void Cquorvane_helperDlg::reject()
{
    // Every way of closing comes here: the close button, "退出软件", Alt+F4 and the window
    // manager's close.
    if (IsBusy()) {
        AppMessageBox::Show(this, kBusyRefusal);
        return;
    }
    if (AppMessageBox::Ask(this, kCloseQuestion, kQuestionTitle)) {
        EndProgram();
        return;
    }
    // A sign-in dialog that is open already (the question came from the tray) simply stays.
    if (!signedIn && !m_signInOpen)
        RunSignIn();
}

void Cquorvane_helperDlg::EndProgram()
{
    m_ending = true;
    m_tray.RemoveIcon();
    // Whatever else is open (a dialog, a message box) closes with the window, so that no
    // modal loop keeps the program alive.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (dialog && dialog != this && dialog->isVisible())
            dialog->reject();
    }
    done(QDialog::Rejected);
}

void Cquorvane_helperDlg::RunSignIn()
{
    // Cancel in the sign-in window goes on to the closing sequence.
    if (!m_signInRunner || m_signInOpen)
        return;
    m_signInOpen = true;
    const int result = m_signInRunner(this);
    m_signInOpen = false;
    // Closed because the program ends (answered from the tray meanwhile): nothing more to ask.
    if (m_ending)
        return;
    if (result == QDialog::Accepted)
        ShowSignedIn();
    else if (result == QDialog::Rejected)
        reject();
}

void Cquorvane_helperDlg::ShowSignedIn()
{
    const QString name = CurrentAccount.accountName;
    SetTitleAndSize(SignedInCaption(name), 0, 0);
    SetStatusText(SignedInStatus(
        name, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
}

// ---- menus and the tray

void Cquorvane_helperDlg::OnCommand(int id)
{
    switch (id) {
    case kDeleteTicked:
        OnClearTicked();
        break;
    case kVisitSite:
        OpenUrlInBrowser(QString::fromUtf8(OnlineConfig::kMakerSiteUrl));
        break;
    case kCancelAutoLogin:
        CancelAutoLogin();
        break;
    case kAbout: {
        aboutDlg about(this);
        ModalDialog::Run(about);
        break;
    }
    case kSmallAbout: {
        CAboutDlg about(this);
        ModalDialog::Run(about);
        break;
    }
    case kQuit:
    case kWindowClose:
        reject();
        break;
    case kWindowMinimise:
        showMinimized();
        break;
    case kWindowMaximise:
    case kWindowRestore:
        ToggleMaximised();
        UpdateMaxButton();
        break;
    default:
        break;
    }
}

void Cquorvane_helperDlg::CancelAutoLogin()
{
    const QString message = AccountStore::CancelAutoLogin(
        AccountStore::DatabasePath, CurrentAccount.accountName.toUtf8().toStdString());
    if (!message.isEmpty())
        AppMessageBox::Show(this, message);
}

void Cquorvane_helperDlg::ShowMainMenu(bool fromTray)
{
    // From the tray the menu suggests "退出软件" and opens up and to the left of the pointer, as
    // the notification area lies at the screen's edge; from the caption button it drops down
    // and to the right, also where that button lies near the screen's right edge.
    m_mainMenu.SetDefaultItem(fromTray ? kQuit : 0);
    if (fromTray) {
        activateWindow();
        m_mainMenu.TrackPopup(QCursor::pos(), this, Qt::AlignRight | Qt::AlignBottom);
    } else {
        m_mainMenu.TrackPopup(QCursor::pos(), this, Qt::AlignLeft | Qt::AlignTop,
                              CZelkMenu::Overflow::Shift);
    }
}

void Cquorvane_helperDlg::ShowWindowMenu(const QPoint& at)
{
    m_windowMenu.Reset();
    const bool maximised = IsMaximised();
    m_windowMenu.AppendItem(QStringLiteral("还原"), kWindowRestore, 0,
                            maximised ? 0u : unsigned(CZelkMenu::Grayed));
    m_windowMenu.AppendItem(QStringLiteral("最小化"), kWindowMinimise);
    m_windowMenu.AppendItem(QStringLiteral("最大化"), kWindowMaximise, 0,
                            maximised ? unsigned(CZelkMenu::Grayed) : 0u);
    m_windowMenu.AppendItem(QString(), 0, 0, CZelkMenu::Separator);
    m_windowMenu.AppendItem(QString(kAboutItem).remove(u'&'), kSmallAbout);
    m_windowMenu.AppendItem(QString(), 0, 0, CZelkMenu::Separator);
    m_windowMenu.AppendItem(QStringLiteral("关闭"), kWindowClose);
    m_windowMenu.SetDefaultItem(kWindowClose);
    m_windowMenu.TrackPopup(at, this);
}

void Cquorvane_helperDlg::OnTrayNotify(const TrayNotifyEvent& e)
{
    if (e.IconId() != kTrayIconId)
        return;
    if (e.MouseMessage() == TrayNotifyEvent::kLeftButtonDown) {
        // Hidden only while the icon is there to bring it back.
        if (isVisible() && !isMinimized() && m_tray.IsAdded()) {
            hide();
            m_trayWatch.start();
        } else {
            ShowMaximised();
            raise();
            activateWindow();
            // A dialog open over the window (the sign-in) comes back in front of it.
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                dialog->raise();
                dialog->activateWindow();
            }
        }
    } else if (e.MouseMessage() == TrayNotifyEvent::kRightButtonUp) {
        ShowMainMenu(true);
    }
}

void Cquorvane_helperDlg::StartPromotionLines()
{
    // The lines come from short workers, so that a source that takes its time (a file, the
    // network) never holds up the window.
    for (int index = 0; index < 2; ++index) {
        auto* watcher = new QFutureWatcher<QList<PromotionLines::Entry>>(this);
        CScrollLink* link = Banner(index);
        connect(watcher, &QFutureWatcherBase::finished, this, [watcher, link] {
            for (const PromotionLines::Entry& e : watcher->result())
                link->AddEntry(e.text, e.address);
            link->Start(1);
            watcher->deleteLater();
        });
        watcher->setFuture(QtConcurrent::run(&PromotionLines::ForLine, index,
                                             QString::fromUtf8(OnlineConfig::kMakerSiteUrl)));
    }
}

// ---- expansion

void Cquorvane_helperDlg::OnStart()
{
    QStringList templates;
    for (TemplatePanel* panel : m_panels)
        panel->CollectTicked(templates);
    const QString keywordText = TextRules::ToCrLf(m_keywords->Text());
    const QString refusal = ExpansionRun::CheckStart(keywordText, kKeywordHint, templates);
    if (!refusal.isEmpty()) {
        AppMessageBox::Show(this, refusal);
        return;
    }
    RefreshTickCounter();
    m_runPending = true;
    SetRunControlsEnabled(false);
    m_results->SetRowCount(0);
    m_run.Start(keywordText, templates, CurrentRegion(), m_settings.Options());
    m_busyTimer.start();
}

void Cquorvane_helperDlg::SetRunControlsEnabled(bool enabled)
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_start, m_regionSwitch, m_clearAll, m_clearTicked})
        w->setEnabled(enabled);
    // A copy or export under way keeps its button until it has ended.
    m_copy->setEnabled(enabled && !m_run.IsCopying());
    m_export->setEnabled(enabled && !m_run.IsExporting());
}

void Cquorvane_helperDlg::ShowBusy(bool busy)
{
    if (busy == m_busyShown)
        return;
    m_busyShown = busy;
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        if (m_run.IsRunning())
            m_start->setText(QStringLiteral("正在拓词…"));
    } else {
        QGuiApplication::restoreOverrideCursor();
        m_start->setText(QStringLiteral("开始拓词"));
    }
}

void Cquorvane_helperDlg::OnRunFinished(ExpansionRun::Outcome outcome)
{
    m_busyTimer.stop();
    ShowBusy(false);
    m_runPending = false;
    RebuildRows();
    ControlMessages::Post(this, WM_RESULTS_SHOWN);
    const QString message = ExpansionRun::MessageFor(outcome, m_run.LastRunSize());
    if (!message.isEmpty())
        AppMessageBox::Show(this, message, QString(), QMessageBox::Ok, QMessageBox::Warning);
}

void Cquorvane_helperDlg::RebuildRows()
{
    m_results->SetRowCount(0);
    m_results->SetRowCount(int(m_run.RowCount()));
    m_results->RedrawAll();
}

void Cquorvane_helperDlg::OnResultsShown()
{
    m_results->RedrawAll();
    SetRunControlsEnabled(true);
    m_results->TickAll();
    RefreshTickCounter();
}

void Cquorvane_helperDlg::OnClearAll()
{
    if (m_runPending)
        return;
    m_run.ClearAll();
    RebuildRows();
    ControlMessages::Post(this, WM_RESULTS_SHOWN);
}

void Cquorvane_helperDlg::OnClearTicked()
{
    if (m_runPending)
        return;
    m_run.ClearRows(m_results->TickedRows());
    RebuildRows();
    if (m_run.RowCount() == 0)
        ControlMessages::Post(this, WM_RESULTS_SHOWN);
    RefreshTickCounter();
}

// ---- import, copy, export

void Cquorvane_helperDlg::OnImport()
{
    m_import->setEnabled(false);
    QFileDialog dialog(this, kImportTitle, m_paths.importFolder, kFileFilter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly);
    const QString chosen =
        ModalDialog::Run(dialog) == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    if (chosen.isEmpty()) {
        m_import->setEnabled(true);
        return;
    }
    ImportFile(chosen);
}

void Cquorvane_helperDlg::ImportFile(const QString& path)
{
    m_import->setEnabled(false);
    if (!KeywordImport::HasAcceptedExtension(path)) {
        AppMessageBox::Show(this,
                            KeywordImport::MessageText(KeywordImport::Status::WrongExtension));
        m_import->setEnabled(true);
        return;
    }
    m_importPath->SetText(path);
    // The file is read on a worker: a huge or slow file must not freeze the window.
    m_importRead.setFuture(QtConcurrent::run(
        [path = TextRules::Trim(m_importPath->Text())] { return KeywordImport::ReadFile(path); }));
    m_busyTimer.start();
}

void Cquorvane_helperDlg::OnImportRead()
{
    m_busyTimer.stop();
    ShowBusy(false);
    const KeywordImport::Result result = m_importRead.result();
    if (result.status != KeywordImport::Status::Ok) {
        AppMessageBox::Show(this, KeywordImport::MessageText(result.status),
                            KeywordImport::MessageTitle(result.status));
    } else {
        m_keywords->SetText(TextRules::FromCrLf(result.BoxText()).left(kKeywordLimit));
    }
    m_import->setEnabled(true);
    update();
}

void Cquorvane_helperDlg::OnCopy()
{
    const std::vector<int> rows = m_results->TickedRows();
    if (rows.empty()) {
        AppMessageBox::Show(this, ResultExport::NothingTickedMessage());
        return;
    }
    m_copy->setEnabled(false);
    m_run.StartCopy(rows);
}

void Cquorvane_helperDlg::OnCopyReady(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text);
    // The clipboard is ours now unless the platform refused it.
    const QMimeData* held = clipboard->mimeData();
    const bool copied = held && held->text() == text;
    AppMessageBox::Show(this,
                        copied ? ResultExport::CopiedMessage() : ResultExport::CopyFailedMessage());
    m_copy->setEnabled(true);
}

void Cquorvane_helperDlg::OnExport()
{
    if (m_results->TickedCount() == 0) {
        AppMessageBox::Show(this, ResultExport::NothingTickedMessage());
        return;
    }
    m_export->setEnabled(false);
    const QString proposed =
        QDir(m_paths.exportFolder)
            .filePath(ResultExport::ProposedFileName(QDateTime::currentDateTime()));
    // Text stays the first choice; CSV and XLSX files are for the ad platforms' upload tools.
    QFileDialog dialog(this, kExportTitle, proposed,
                       (kExportFilters + kStructureFilters).join(u";;"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectNameFilter(kExportFilters[0]);
    const QString chosen =
        ModalDialog::Run(dialog) == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    if (chosen.isEmpty()) {
        m_export->setEnabled(true);
        return;
    }
    const QString filter = dialog.selectedNameFilter();
    const qsizetype structure = kStructureFilters.indexOf(filter);
    if (structure < 0) {
        const qsizetype picked = std::max<qsizetype>(0, kExportFilters.indexOf(filter));
        m_run.StartExport(m_results->TickedRows(), chosen, ResultExport::Format(picked));
        return;
    }
    structure_Dlg options(StructureOptions::Load(m_paths.configFolder), this);
    if (ModalDialog::Run(options) != QDialog::Accepted) {
        m_export->setEnabled(true);
        return;
    }
    const StructureOptions chosenOptions = options.Options();
    chosenOptions.Save(m_paths.configFolder);
    m_run.StartStructureExport(m_results->TickedRows(), chosen, kStructureFormats[structure],
                               chosenOptions);
}

void Cquorvane_helperDlg::OnExportFinished(bool written, const ResultExport::Target& target,
                                           const QString& note)
{
    if (!written) {
        AppMessageBox::Show(this, ResultExport::CreateFailedMessage());
    } else if (AppMessageBox::Ask(this, note + ResultExport::OpenQuestion(target))) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(target.path));
    }
    m_export->setEnabled(true);
}

// ---- panels

void Cquorvane_helperDlg::OnNewTemplate()
{
    inserttemplate_Dlg dialog(m_store, m_paths.configFolder, this);
    connect(&dialog, &inserttemplate_Dlg::customTemplatesSaved, this, [this] {
        m_customPanel->Reload();
        RefreshTemplateCounters();
    });
    ModalDialog::Run(dialog);
}

void Cquorvane_helperDlg::TogglePanel(int index)
{
    const size_t i = size_t(index);
    m_panelShown[i] = !m_panelShown[i];
    CYButton* toggle = m_toggles[i];
    toggle->SetImage(SkinPath(m_panelShown[i] ? kPanelButtons[i].open : kPanelButtons[i].closed),
                     3);
    toggle->setText(m_panelShown[i] ? kCollapse : kExpand);
    toggle->SetTooltip(toggle->text());
    LayOutLeftColumn();
}

// ---- the run options and the expected count

QString Cquorvane_helperDlg::EstimateText() const
{
    return m_estimate->text();
}

void Cquorvane_helperDlg::RefreshEstimate()
{
    QStringList templates;
    for (TemplatePanel* panel : m_panels)
        panel->CollectTicked(templates);
    const QString keywordText = TextRules::ToCrLf(m_keywords->Text());
    std::uint64_t phrases = 0;
    if (ExpansionRun::CheckStart(keywordText, kKeywordHint, templates).isEmpty())
        phrases =
            ExpansionRun::Estimate(keywordText, templates, CurrentRegion(), m_settings.Options());
    m_estimate->setText(QStringLiteral("预计 %1 条").arg(phrases));
    // A longer count may move the start button to make room.
    LayoutControls();
    // A run the window cannot hold shows up before it is started.
    QPalette pal = m_estimate->palette();
    pal.setColor(QPalette::WindowText,
                 phrases > ResultList::kMaxPhrases ? QColor(255, 0, 0) : QColor(Qt::black));
    m_estimate->setPalette(pal);
}

void Cquorvane_helperDlg::OnSettingsChanged()
{
    m_settings.dedupe = m_dedupe->isChecked();
    m_settings.limitLength = m_lengthLimit->isChecked();
    bool ok = false;
    const int n = m_maxLength->text().toInt(&ok);
    if (ok && n >= 1)
        m_settings.maxLength = n;
    m_maxLength->setEnabled(m_settings.limitLength);
    m_settings.Save(m_paths.configFolder);
    RefreshEstimate();
}
