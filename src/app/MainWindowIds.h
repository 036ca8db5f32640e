#pragma once

// Control ids of the main window. Code that addresses a control from outside the window (the
// layout, tests, the closing sequence) uses these names.
namespace MainWindowIds {

constexpr int kClose = 1000;
constexpr int kMax = 1001;
constexpr int kMin = 1002;
constexpr int kMenu = 1003;
constexpr int kFeedback = 1074;
constexpr int kToggleAsk = 1054;
constexpr int kToggleNormal = 1052;
constexpr int kToggleCustom = 1053;
constexpr int kLabelAsk = 1086;
constexpr int kLabelNormal = 1087;
constexpr int kLabelCustom = 1088;
constexpr int kCountAsk = 1089;
constexpr int kCountNormal = 1090;
constexpr int kCountCustom = 1091;
constexpr int kInsert = 1016;
constexpr int kImportLabel = 1084;
constexpr int kImportPath = 1083;
constexpr int kImport = 1015;
constexpr int kRegionLabel = 1085;
constexpr int kRegionSwitch = 1051;
constexpr int kProvince = 1043;
constexpr int kCity = 1044;
constexpr int kKeywords = 1011;
constexpr int kStart = 1012;
constexpr int kResults = 1061;
constexpr int kClearAll = 1092;
constexpr int kClearTicked = 1093;
constexpr int kCopy = 1035;
constexpr int kExport = 1034;
constexpr int kBanner = 1041;
constexpr int kBanner1 = 1042;
// Beside the described controls: the run options under the result list and the expected count
// beside the start button.
constexpr int kDedupe = 1201;
constexpr int kLengthLimit = 1202;
constexpr int kMaxLength = 1203;
constexpr int kEstimate = 1204;

// Menu commands.
constexpr int kDeleteTicked = 32800;    // "选中删除" of the result list
constexpr int kVisitSite = 32778;       // "访问官网"
constexpr int kCancelAutoLogin = 32817; // "取消自动登录"
constexpr int kAbout = 32779;           // "关于我们"
constexpr int kQuit = 32780;            // "退出软件"
constexpr int kSmallAbout = 16;         // the window menu's "关于 quorvane_helper(&A)..."
// The window menu's own items, numbered as the system commands they stand for.
constexpr int kWindowMinimise = 61472;
constexpr int kWindowMaximise = 61488;
constexpr int kWindowRestore = 61728;
constexpr int kWindowClose = 61536;

// The tray icon.
constexpr int kTrayIconId = 129;
constexpr int WM_TRAY_NOTIFY = 1124;

// Window messages of the main window.
constexpr int WM_RESULTS_SHOWN = 3029;
constexpr int WM_EXPAND_DONE = 3030;

} // namespace MainWindowIds
