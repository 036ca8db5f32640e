// Pictures of the new-template dialog for the screenshot record:
//   qrvn_newtemplate_shots --screenshots DIR
// writes newtemplate-empty.png, newtemplate-two-templates.png and newtemplate-editing-word.png
// (run under a real X server, e.g. xvfb-run). Without arguments it opens the dialog on a
// throw-away config folder to try it by hand.
#include "CListEdit.h"
#include "CUgListCtrl.h"
#include "TemplateStore.h"
#include "inserttemplate_Dlg.h"
#include "xedit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

bool Save(QWidget& w, const QString& path)
{
    QApplication::processEvents();
    const bool ok = w.grab().toImage().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

void Fill(inserttemplate_Dlg& dlg, const QStringList& words)
{
    for (int i = 0; i < words.size(); ++i)
        static_cast<xedit*>(dlg.ChildById(inserttemplate_Dlg::kSlotIds[size_t(i)]))
            ->SetText(words[i]);
    static_cast<QAbstractButton*>(dlg.ChildById(inserttemplate_Dlg::kIdAddToList))->click();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString shotDir;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--screenshots"));
    if (at >= 0 && at + 1 < args.size())
        shotDir = args[at + 1];

    QTemporaryDir config;
    if (!config.isValid())
        return 1;
    TemplateStore store;
    store.Load(config.path());
    inserttemplate_Dlg dlg(store, config.path());
    if (shotDir.isEmpty()) {
        dlg.exec();
        return 0;
    }

    QDir().mkpath(shotDir);
    int failures = 0;
    dlg.show();
    QTimer::singleShot(500, &dlg, [&] {
        failures += !Save(dlg, shotDir + "/newtemplate-empty.png");

        Fill(dlg, {QStringLiteral("北京"), QStringLiteral("主词"), QStringLiteral("酒店"),
                   QStringLiteral("哪家便宜")});
        Fill(dlg, {QStringLiteral("主词"), QStringLiteral("怎么样")});
        static_cast<xedit*>(dlg.ChildById(inserttemplate_Dlg::kIdSlot1))
            ->SetText(QStringLiteral("上海"));
        failures += !Save(dlg, shotDir + "/newtemplate-two-templates.png");

        auto* words = static_cast<CUgListCtrl*>(dlg.ChildById(inserttemplate_Dlg::kIdAskList));
        static_cast<QAbstractButton*>(dlg.ChildById(inserttemplate_Dlg::kIdNewAskWord))->click();
        words->Editor()->setText(QStringLiteral("多少钱"));
        failures += !Save(dlg, shotDir + "/newtemplate-editing-word.png");
        dlg.done(QDialog::Rejected);
        app.exit(failures == 0 ? 0 : 1);
    });
    return app.exec();
}
