// Pictures of the main window filling the screen, for the screenshot record:
//   qrvn_main_shots --screenshots DIR
// writes main-WxH.png for the screen it runs on (a real X server, e.g. xvfb-run with the screen
// size to show): 10,000 templates of the user's own, long phrases and a run of over a million
// rows, so that the largest counts and texts are on show; then structure-WxH.png, the screen with
// the structure export's dialog over the window, its longest choices showing.
#include "AppPaths.h"
#include "CYButton.h"
#include "CYListCtrl.h"
#include "Cquorvane_helperDlg.h"
#include "Gbk.h"
#include "MainWindowIds.h"
#include "SkinImage.h"
#include "TemplatePanel.h"
#include "TemplateStore.h"
#include "structure_Dlg.h"
#include "xedit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <cstdio>

namespace {

bool Shoot(const AppPaths& paths, TemplateStore& store, QSize size, const QString& path)
{
    Cquorvane_helperDlg window(store, paths);
    window.setGeometry(QRect(QPoint(0, 0), size));
    window.show();
    // 6,000 keywords with every question-word template over the whole country: 1,086,000 rows.
    QStringList keywords{QStringLiteral("一个很长的关键词看结果列能不能把整条短语都显示出来")};
    for (int i = 1; i < 6000; ++i)
        keywords.append(QStringLiteral("关键词%1").arg(i));
    window.KeywordBox()->SetText(keywords.join(u'\n'));
    window.Panel(0)->List()->TickAll();
    auto* start = qobject_cast<CYButton*>(window.ChildById(MainWindowIds::kStart));
    start->click();
    QElapsedTimer waited;
    waited.start();
    // Until the rows are in and the expected count has followed the keywords.
    while ((!start->isEnabled() || waited.elapsed() < 1000) && waited.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();
    const bool ok = window.grab().toImage().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// The screen, the window under the dialog: the dialog is a window of its own.
bool ShootStructureDialog(const AppPaths& paths, TemplateStore& store, QSize size,
                          const QString& path)
{
    Cquorvane_helperDlg window(store, paths);
    window.setGeometry(QRect(QPoint(0, 0), size));
    window.show();
    StructureOptions options;
    options.layout = StructureOptions::Layout::Microsoft;
    options.planBy = StructureOptions::Grouping::None;
    options.planName = QStringLiteral("春季促销推广计划");
    options.unitSize = QStringLiteral("2000");
    options.bid = QStringLiteral("1.25");
    options.budget = QStringLiteral("300");
    options.url = QStringLiteral("https://www.example.com/landing/spring?source=qrvn");
    structure_Dlg dialog(options, &window);
    dialog.show();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 1500)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const bool ok = QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QRVNassistant"));
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--screenshots"));
    if (at < 0 || at + 1 >= args.size()) {
        std::fputs("usage: qrvn_main_shots --screenshots DIR\n", stderr);
        return 2;
    }
    const QString shotDir = args[at + 1];
    QDir().mkpath(shotDir);

    QTemporaryDir documents;
    if (!documents.isValid())
        return 1;
    const AppPaths paths =
        AppPaths::Compute(QCoreApplication::applicationFilePath(), documents.path(), QString());
    paths.CreateFolders();
    QString custom = QStringLiteral("[CustomWords]\r\n");
    for (int i = 1; i <= 10000; ++i)
        custom += QStringLiteral("%1=主词+自定义%1\r\n").arg(i);
    QFile file(QDir(paths.configFolder).filePath(TemplateStore::kCustomFile));
    if (!file.open(QIODevice::WriteOnly) || file.write(Gbk::Encode(custom)) < 0)
        return 1;
    file.close();
    TemplateStore store;
    store.Load(paths.configFolder);
    SkinImage::SetFolder(paths.skinFolder);

    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QString suffix = QStringLiteral("-%1x%2.png").arg(screen.width()).arg(screen.height());
    const bool ok =
        Shoot(paths, store, screen, shotDir + QStringLiteral("/main") + suffix) &&
        ShootStructureDialog(paths, store, screen, shotDir + QStringLiteral("/structure") + suffix);
    return ok ? 0 : 1;
}
