// Figures for the main window driven offscreen with real clicks, at the size of the headline
// job (500 keywords, 20 region templates, the whole country: 350,500 rows): from "开始拓词" to
// every row shown and ticked, the longest stall of the event loop meanwhile, the memory the rows
// cost, copy and export of every row (as text, and as plans, units and keywords in an XLSX
// workbook), and memory over 20 repeated runs.
#include "AppPaths.h"
#include "CYButton.h"
#include "CYListCtrl.h"
#include "Cquorvane_helperDlg.h"
#include "FileDialogAnswerer.h"
#include "Gbk.h"
#include "MainWindowIds.h"
#include "MessageBoxCatcher.h"
#include "SkinImage.h"
#include "TemplatePanel.h"
#include "TemplateStore.h"
#include "structure_Dlg.h"
#include "xedit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

double RssMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1 << 20) : 0;
}

// Measures the longest gap between two turns of the event loop while it runs.
class StallMeter : public QObject {
public:
    StallMeter()
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void Start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    double StopMs()
    {
        m_timer.stop();
        return double(m_longest) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Waits, turning the event loop, until done() holds; the milliseconds it took.
template <typename Done> double WaitMs(const QElapsedTimer& since, Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return double(since.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QRVNassistant"));
    using namespace MainWindowIds;

    QTemporaryDir dir;
    AppPaths paths =
        AppPaths::Compute(QCoreApplication::applicationDirPath() + QStringLiteral("/QRVNassistant"),
                          dir.filePath(QStringLiteral("Documents")), QString());
    paths.CreateFolders();
    QStringList custom;
    for (int i = 0; i < 20; ++i)
        custom.append(QStringLiteral("地域+主词+后缀%1").arg(i));
    TemplateStore::SaveList(paths.configFolder, TemplateStore::kCustomFile,
                            TemplateStore::kCustomSection, custom);
    TemplateStore store;
    store.Load(paths.configFolder);
    SkinImage::SetFolder(paths.skinFolder);

    Cquorvane_helperDlg window(store, paths);
    window.setGeometry(0, 0, 1366, 768);
    window.show();
    QCoreApplication::processEvents();

    QStringList keywords;
    for (int i = 0; i < 500; ++i)
        keywords.append(QStringLiteral("关键词%1").arg(i));
    window.KeywordBox()->SetText(keywords.join(u'\n'));
    window.Panel(2)->List()->TickAll();
    auto* start = qobject_cast<CYButton*>(window.ChildById(kStart));
    CYListCtrl* results = window.ResultListCtrl();
    const QString allTicked = QStringLiteral("350500/350500");

    std::printf("main window, 500 keywords x 20 region templates, whole country\n");
    const double rssBefore = RssMiB();
    StallMeter stalls;
    auto run = [&] {
        QElapsedTimer t;
        t.start();
        stalls.Start();
        QTest::mouseClick(start, Qt::LeftButton);
        const double shown =
            WaitMs(t, [&] { return start->isEnabled() && window.TickCounterText() == allTicked; });
        window.repaint(); // the visible page of rows drawn
        const double painted = double(t.nsecsElapsed()) / 1e6;
        return std::make_tuple(shown, painted, stalls.StopMs());
    };
    const auto [shown, painted, stall] = run();
    const double rssAfter = RssMiB();
    std::printf("  rows shown and ticked            %8.1f ms  (%d rows)\n", shown,
                results->RowCount());
    std::printf("  ... and the window painted       %8.1f ms\n", painted);
    std::printf("  longest event-loop stall         %8.1f ms\n", stall);
    std::printf("  memory for the rows              %8.1f MiB (RSS %.1f -> %.1f)\n",
                rssAfter - rssBefore, rssBefore, rssAfter);

    {
        MessageBoxCatcher boxes;
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(window.ChildById(kCopy), Qt::LeftButton);
        const double copied = WaitMs(t, [&] { return !boxes.Boxes().isEmpty(); });
        std::printf("  copy of every row (to the box)   %8.1f ms  (%lld characters)\n", copied,
                    static_cast<long long>(QGuiApplication::clipboard()->text().size()));
    }
    {
        MessageBoxCatcher boxes;
        boxes.AnswerNext(QMessageBox::No);
        FileDialogAnswerer files;
        const QString chosen = dir.filePath(QStringLiteral("all"));
        QElapsedTimer t;
        files.AnswerNext(chosen, [&] { t.start(); });
        QTest::mouseClick(window.ChildById(kExport), Qt::LeftButton);
        const double exported = WaitMs(t, [&] { return !boxes.Boxes().isEmpty(); });
        std::printf("  export of every row (to the box) %8.1f ms  (%lld bytes of GBK)\n", exported,
                    static_cast<long long>(QFileInfo(chosen + QStringLiteral(".txt")).size()));
    }

    {
        // The structure dialog is modal: a timer presses its OK as a user would.
        MessageBoxCatcher boxes;
        boxes.AnswerNext(QMessageBox::No);
        FileDialogAnswerer files;
        const QString chosen = dir.filePath(QStringLiteral("plan"));
        QTimer confirm;
        confirm.setInterval(5);
        QObject::connect(&confirm, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<structure_Dlg*>(w); dialog && dialog->isVisible())
                    QTest::mouseClick(dialog->ChildById(structure_Dlg::IDC_OK), Qt::LeftButton);
            }
        });
        confirm.start();
        QElapsedTimer t;
        files.AnswerNext(
            chosen, [&] { t.start(); }, QStringLiteral("投放结构 (*.xlsx)"));
        QTest::mouseClick(window.ChildById(kExport), Qt::LeftButton);
        const double exported = WaitMs(t, [&] { return !boxes.Boxes().isEmpty(); });
        std::printf("  structure export (cn xlsx)       %8.1f ms  (%lld bytes)\n", exported,
                    static_cast<long long>(QFileInfo(chosen + QStringLiteral(".xlsx")).size()));
    }

    {
        // A 100 MB keyword file: read on a worker, so the window keeps answering meanwhile.
        const QString big = QDir(paths.importFolder).filePath(QStringLiteral("big.txt"));
        QFile file(big);
        file.open(QIODevice::WriteOnly);
        const QByteArray line = Gbk::Encode(u"长尾关键词拓展测试行\r\n");
        QByteArray block;
        while (block.size() < (1 << 20))
            block += line;
        for (int i = 0; i < 100; ++i)
            file.write(block);
        file.close();
        MessageBoxCatcher boxes;
        FileDialogAnswerer files;
        QElapsedTimer t;
        files.AnswerNext(big, [&] {
            t.start();
            stalls.Start();
        });
        auto* import = window.ChildById(kImport);
        QTest::mouseClick(import, Qt::LeftButton);
        const double imported = WaitMs(t, [&] { return t.isValid() && import->isEnabled(); });
        std::printf("  import of a 100 MiB file         %8.1f ms  (longest stall %.1f ms, %lld "
                    "lines kept)\n",
                    imported, stalls.StopMs(),
                    static_cast<long long>(window.KeywordBox()->blockCount() - 1));
    }

    {
        // The same run with repeats dropped: every phrase is looked up as it is kept.
        window.KeywordBox()->SetText(keywords.join(u'\n')); // the import replaced them
        auto* dedupe = qobject_cast<QAbstractButton*>(window.ChildById(kDedupe));
        dedupe->setChecked(true);
        double best = 1e9, bestPlain = 1e9;
        for (int i = 0; i < 5; ++i) {
            best = std::min(best, std::get<0>(run()));
            dedupe->setChecked(false);
            bestPlain = std::min(bestPlain, std::get<0>(run()));
            dedupe->setChecked(true);
        }
        std::printf("  rows shown, repeats dropped      %8.1f ms  (without: %.1f ms, x%.2f)\n",
                    best, bestPlain, best / bestPlain);
        dedupe->setChecked(false);
    }

    std::printf("  20 more runs, RSS after each (MiB):");
    double worstStall = 0;
    for (int i = 0; i < 20; ++i) {
        const auto [s, p, st] = run();
        Q_UNUSED(s);
        Q_UNUSED(p);
        worstStall = std::max(worstStall, st);
        std::printf(" %.0f", RssMiB());
    }
    std::printf("\n  longest stall over those runs    %8.1f ms\n", worstStall);
    return 0;
}
