#pragma once

#include "AppPaths.h"
#include "CYButton.h"
#include "CYListCtrl.h"
#include "Cquorvane_helperDlg.h"
#include "Gbk.h"
#include "MainWindowIds.h"
#include "SkinImage.h"
#include "TemplatePanel.h"
#include "TemplateStore.h"
#include "xedit.h"

#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

// Records the addresses the window hands to the desktop instead of opening them.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// A main window on a fresh data root, shown at 1366 x 768 on the offscreen screen.
struct MainFixture {
    QTemporaryDir dir;
    AppPaths paths;
    TemplateStore store;
    std::unique_ptr<Cquorvane_helperDlg> window;

    explicit MainFixture(const QString& customIni = QString())
    {
        paths = AppPaths::Compute(qEnvironmentVariable("QRVN_BIN_DIR") + u"/QRVNassistant"_qs,
                                  dir.filePath(u"Documents"_qs), QString());
        paths.CreateFolders();
        if (!customIni.isEmpty()) {
            QFile f(QDir(paths.configFolder).filePath(TemplateStore::kCustomFile));
            f.open(QIODevice::WriteOnly);
            f.write(Gbk::Encode(customIni));
        }
        store.Load(paths.configFolder);
        SkinImage::SetFolder(paths.skinFolder);
        window = std::make_unique<Cquorvane_helperDlg>(store, paths);
        window->setGeometry(0, 0, 1366, 768);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("main window not exposed");
    }

    template <typename T = QWidget> T* Child(int id) const
    {
        return qobject_cast<T*>(window->ChildById(id));
    }
    CYButton* Button(int id) const { return Child<CYButton>(id); }
    CYListCtrl* Results() const { return window->ResultListCtrl(); }

    void Click(int id) { QTest::mouseClick(Button(id), Qt::LeftButton); }

    // Clicks the tick box of a row of a list, scrolling it into view first.
    static void TickRow(CYListCtrl* list, int row)
    {
        if (row < list->TopIndex() || row >= list->TopIndex() + list->RowsPerPage())
            list->verticalScrollBar()->setValue(row);
        const QPoint at(10, (row - list->TopIndex()) * CYListCtrl::kRowHeight + 10);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    void TickTemplate(int panel, int row) { TickRow(window->Panel(panel)->List(), row); }

    // Types the text as a Chinese user does: each line committed by the input method, Enter
    // between lines.
    void TypeKeywords(const QString& text)
    {
        xedit* box = window->KeywordBox();
        QTest::mouseClick(box->viewport(), Qt::LeftButton); // the hint goes away
        box->selectAll();
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(box, Qt::Key_Return);
            QInputMethodEvent commit;
            commit.setCommitString(lines[i]);
            QCoreApplication::sendEvent(box, &commit);
        }
    }

    // Starts a run and waits until its rows are shown and ticked.
    void Expand()
    {
        Click(MainWindowIds::kStart);
        QTRY_VERIFY_WITH_TIMEOUT(Button(MainWindowIds::kStart)->isEnabled(), 30000);
        QCoreApplication::processEvents();
    }

    QStringList RowTexts(int column = 1) const
    {
        QStringList rows;
        for (int r = 0; r < Results()->RowCount(); ++r)
            rows.append(Results()->RowText(r, column));
        return rows;
    }
};
