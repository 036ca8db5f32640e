#include "AccountStore.h"
#include "CAboutDlg.h"
#include "CCommandEvent.h"
#include "CScrollLink.h"
#include "CSystemTray.h"
#include "MainFixture.h"
#include "MessageBoxCatcher.h"
#include "ModalDialog.h"
#include "OnlineConfig.h"
#include "PromotionLines.h"
#include "SignIn.h"
#include "aboutDlg.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTimer>

using namespace MainWindowIds;

// The shell around the main window: its closing sequence, the main menu from the caption and
// from the tray, the window menu, the about boxes, the promotion lines, and a desktop without a
// notification area (the offscreen platform has none).
class TestShell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void closingSequence_data();
    void closingSequence();
    void everyWayOfClosingAsks_data();
    void everyWayOfClosingAsks();
    void mainMenuItemsAndCommands_data();
    void mainMenuItemsAndCommands();
    void cancelAutoLogin_data();
    void cancelAutoLogin();
    void aboutBoxes();
    void windowMenuFromTheCaption();
    void withoutNotificationArea();
    void promotionLines();
    void signInAfterTheWindowOpens();
    void otherWindowsWorkUnderDialogs_data();
    void otherWindowsWorkUnderDialogs();
    void quitFromTheTrayDuringSignIn_data();
    void quitFromTheTrayDuringSignIn();
};

namespace {

// Runs fn once the given menu has opened, then lets the test act on it.
void WhenOpen(CZelkMenu& menu, std::function<void()> fn)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, &menu, fn] {
        if (!menu.IsOpen())
            return;
        timer->stop();
        timer->deleteLater();
        fn();
    });
    timer->start();
}

void Key(QWidget* w, int key)
{
    QTest::keyClick(w, Qt::Key(key));
}

// A window of the program's own beside the main window, as the notification-area icon is: it
// counts the mouse presses that reach it through the window system.
class IconStandIn : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// A press on the stand-in as the window system delivers it, modal windows and all.
void PressOn(IconStandIn& icon)
{
    QTest::mouseClick(icon.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
}

} // namespace

void TestShell::initTestCase()
{
    QCoreApplication::setApplicationName(u"QRVNassistant"_qs);
}

void TestShell::init()
{
    signedIn = false;
    CurrentAccount = {};
}

void TestShell::closingSequence_data()
{
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("alreadySignedIn");
    QTest::addColumn<QList<int>>("answers"); // message-box answers, in order
    QTest::addColumn<QList<int>>("signIns"); // what the sign-in dialog returns, in order
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("signInsRun");
    QTest::addColumn<bool>("ends");

    const QString question = u"确认关闭Quorvane吗？"_qs;
    const int yes = QMessageBox::Yes, no = QMessageBox::No;
    QTest::newRow("busy: refused, nothing asked")
        << true << false << QList<int>{} << QList<int>{}
        << QStringList{u"长尾词正在运行中，请勿关闭！"_qs} << 0 << false;
    QTest::newRow("yes ends") << false << false << QList<int>{yes} << QList<int>{}
                              << QStringList{question} << 0 << true;
    QTest::newRow("no, signed in: unchanged")
        << false << true << QList<int>{no} << QList<int>{} << QStringList{question} << 0 << false;
    QTest::newRow("no, not signed in: the sign-in comes back and succeeds")
        << false << false << QList<int>{no} << QList<int>{QDialog::Accepted}
        << QStringList{question} << 1 << false;
    QTest::newRow("no, then the sign-in is cancelled: asked again, yes ends")
        << false << false << QList<int>{no, yes} << QList<int>{QDialog::Rejected}
        << QStringList{question, question} << 1 << true;
    QTest::newRow("no, then the sign-in ends otherwise: nothing")
        << false << false << QList<int>{no} << QList<int>{-1} << QStringList{question} << 1
        << false;
}

void TestShell::closingSequence()
{
    QFETCH(bool, busy);
    QFETCH(bool, alreadySignedIn);
    QFETCH(QList<int>, answers);
    QFETCH(QList<int>, signIns);
    QFETCH(QStringList, boxes);
    QFETCH(int, signInsRun);
    QFETCH(bool, ends);

    MainFixture f;
    signedIn = alreadySignedIn;
    int runs = 0;
    f.window->SetSignInRunner([&](QWidget*) {
        const int result = signIns.value(runs++, -1);
        if (result == QDialog::Accepted) {
            CurrentAccount.accountName = u"张三"_qs;
            signedIn = true;
        }
        return result;
    });
    if (busy)
        f.Button(kCopy)->setEnabled(false); // as while a copy runs
    QSignalSpy finished(f.window.get(), &QDialog::finished);
    MessageBoxCatcher catcher;
    for (int a : answers)
        catcher.AnswerNext(QMessageBox::StandardButton(a));

    f.Click(kClose);
    QTRY_COMPARE(catcher.Texts(), boxes);
    QCOMPARE(runs, signInsRun);
    QCOMPARE(finished.count(), ends ? 1 : 0);
    QCOMPARE(f.window->isVisible(), !ends);
    if (!boxes.isEmpty() && !busy)
        QCOMPARE(catcher.Boxes().first().title, u"询问"_qs);
    if (signIns.value(0) == QDialog::Accepted) {
        QCOMPARE(f.window->windowTitle(), u"张三-FarlaneMorvikQuorvane"_qs);
        QVERIFY(f.window->StatusText().startsWith(u"【张三】登录时间："_qs));
    } else {
        QCOMPARE(f.window->windowTitle(), u"Quorvane"_qs);
    }
}

void TestShell::everyWayOfClosingAsks_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("close button") << u"button"_qs;
    QTest::newRow("退出软件") << u"quit"_qs;
    QTest::newRow("window manager close, Alt+F4") << u"close"_qs;
    QTest::newRow("window menu 关闭") << u"windowmenu"_qs;
}

void TestShell::everyWayOfClosingAsks()
{
    QFETCH(QString, way);
    MainFixture f;
    QWidget* dialog = new QDialog(f.window.get()); // another window open at the time
    dialog->show();
    MessageBoxCatcher catcher;
    catcher.AnswerNext(QMessageBox::Yes);
    QSignalSpy finished(f.window.get(), &QDialog::finished);
    if (way == u"button") {
        f.Click(kClose);
    } else if (way == u"close") {
        f.window->close();
    } else {
        CCommandEvent command(way == u"quit" ? kQuit : kWindowClose);
        QCoreApplication::sendEvent(f.window.get(), &command);
    }
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(catcher.Texts(), QStringList{u"确认关闭Quorvane吗？"_qs});
    QVERIFY(!dialog->isVisible()); // every window closes with the program

    // Esc is not a way of closing.
    MainFixture g;
    MessageBoxCatcher none;
    QTest::keyClick(g.window.get(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QVERIFY(none.Texts().isEmpty());
    QVERIFY(g.window->isVisible());
}

void TestShell::mainMenuItemsAndCommands_data()
{
    QTest::addColumn<bool>("fromTray");
    QTest::addColumn<QPoint>("cursor"); // on the 800 x 600 offscreen screen
    QTest::newRow("caption button: no default item, opens below") << false << QPoint(400, 300);
    QTest::newRow("caption button near the screen's right edge: still down and to the right")
        << false << QPoint(780, 16);
    QTest::newRow("tray: 退出软件 in bold, opens above and to the left")
        << true << QPoint(400, 300);
}

void TestShell::mainMenuItemsAndCommands()
{
    QFETCH(bool, fromTray);
    QFETCH(QPoint, cursor);
    MainFixture f;
    CZelkMenu& menu = f.window->MainMenu();
    QCursor::setPos(cursor);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    QStringList texts;
    QList<int> ids;
    int defaultId = -1;
    QRect popup;
    WhenOpen(menu, [&] {
        for (const CZelkMenu::Item& item : menu.Items()) {
            texts.append(QString::fromUtf8(item.text));
            ids.append(item.id);
        }
        defaultId = menu.DefaultItem();
        popup = menu.PopupWindow()->geometry();
        Key(menu.PopupWindow(), Qt::Key_Escape);
    });
    if (fromTray) {
        TrayNotifyEvent rightClick(WM_TRAY_NOTIFY, kTrayIconId, TrayNotifyEvent::kRightButtonUp);
        QCoreApplication::sendEvent(f.window.get(), &rightClick);
    } else {
        f.Click(kMenu);
    }
    QTRY_VERIFY(!texts.isEmpty());
    QCOMPARE(texts,
             (QStringList{u"访问官网"_qs, u"取消自动登录"_qs, u"关于我们"_qs, u"退出软件"_qs}));
    QCOMPARE(ids, (QList<int>{32778, 32817, 32779, 32780}));
    QCOMPARE(defaultId, fromTray ? 32780 : 0);
    if (fromTray) {
        QCOMPARE(popup.bottomRight() + QPoint(1, 1), cursor);
    } else {
        // Below the pointer, from the pointer on or as far right as the screen allows.
        QCOMPARE(popup.top(), cursor.y());
        QCOMPARE(popup.left(), std::min(cursor.x(), screen.right() + 1 - popup.width()));
        QVERIFY(screen.contains(popup));
    }

    // The first item opens the maker's site; the command reaches the window before the menu
    // call returns.
    UrlRecorder urls;
    QDesktopServices::setUrlHandler(u"http"_qs, &urls, "open");
    WhenOpen(menu, [&] {
        Key(menu.PopupWindow(), Qt::Key_Down);
        Key(menu.PopupWindow(), Qt::Key_Return);
    });
    f.Click(kMenu);
    QDesktopServices::unsetUrlHandler(u"http"_qs);
    QCOMPARE(urls.opened,
             QList<QUrl>{QUrl::fromUserInput(QString::fromUtf8(OnlineConfig::kMakerSiteUrl))});
}

void TestShell::cancelAutoLogin_data()
{
    QTest::addColumn<int>("stored"); // -1: no store at all; -2: a store without the account
    QTest::addColumn<QString>("message");
    QTest::newRow("signed in with automatic sign-in") << 1 << u"取消自动登录成功"_qs;
    QTest::newRow("no automatic sign-in") << 0 << u"该账号未自动登录"_qs;
    QTest::newRow("account not stored, nobody signed in") << -2 << u"该账号未自动登录"_qs;
    QTest::newRow("store not available") << -1 << u"无法连接本地数据库"_qs;
}

void TestShell::cancelAutoLogin()
{
    QFETCH(int, stored);
    QFETCH(QString, message);
    MainFixture f;
    const std::string previous = AccountStore::DatabasePath;
    if (stored == -1) {
        AccountStore::DatabasePath = f.paths.configFolder.toStdString(); // a folder, no database
    } else {
        QVERIFY(AccountStore::OpenAccountStore(f.paths.dataRoot).isEmpty());
        if (stored >= 0)
            QVERIFY(AccountStore::SaveAccount(AccountStore::DatabasePath, "张三", "ABC", stored));
    }
    CurrentAccount.accountName = u"张三"_qs;
    MessageBoxCatcher catcher;
    CCommandEvent command(kCancelAutoLogin);
    QCoreApplication::sendEvent(f.window.get(), &command);
    QTRY_COMPARE(catcher.Texts(), QStringList{message});
    if (stored != -1)
        QCOMPARE(AccountStore::LoadAccount(AccountStore::DatabasePath, "张三").autoLogin, 0);
    AccountStore::DatabasePath = previous;
}

void TestShell::aboutBoxes()
{
    MainFixture f;
    bool checked = false;
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* about = qobject_cast<aboutDlg*>(QApplication::activeModalWidget());
        if (!about || checked)
            return;
        checked = true;
        QCOMPARE(about->size(), QSize(400, 200));
        QCOMPARE(about->Title(), QString());
        QCOMPARE(aboutDlg::VersionLine(), u"版本： 1.0.2.0"_qs);
        QWidget* close = about->ChildById(aboutDlg::kCloseId);
        QCOMPARE(close->geometry().right(), 400 - 2);
        QCOMPARE(close->y(), 1);
        for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            Key(about, key);
        QCoreApplication::processEvents();
        QVERIFY(about->isVisible()); // none of those keys ends the box
        QTest::mouseClick(close, Qt::LeftButton);
    });
    driver.start();
    CCommandEvent command(kAbout);
    QCoreApplication::sendEvent(f.window.get(), &command);
    QVERIFY(checked);
    QVERIFY(!QApplication::activeModalWidget());

    // Its painted texts.
    aboutDlg about;
    about.show();
    const QImage image = about.grab().toImage();
    QCOMPARE(image.pixelColor(200, 180), QColor(Qt::white)); // body background
    QVERIFY(image.pixelColor(200, 15) != QColor(Qt::white)); // caption band
}

void TestShell::windowMenuFromTheCaption()
{
    MainFixture f;
    CZelkMenu& menu = f.window->WindowMenu();
    QStringList texts;
    WhenOpen(menu, [&] {
        for (const CZelkMenu::Item& item : menu.Items())
            texts.append(QString::fromUtf8(item.text));
        Key(menu.PopupWindow(), Qt::Key_Escape);
    });
    QTest::mouseClick(f.window.get(), Qt::RightButton, {}, QPoint(600, 15));
    QTRY_VERIFY(!texts.isEmpty());
    QVERIFY(texts.contains(u"关于 quorvane_helper(A)..."_qs));
    QVERIFY(texts.contains(u"关闭"_qs));

    bool shown = false;
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        if (!about || shown)
            return;
        shown = true;
        // No text of its own: neither a painted caption nor a window title.
        QCOMPARE(about->Title(), QString());
        QCOMPARE(about->windowTitle(), QString());
        QTest::mouseClick(about->ChildById(CAboutDlg::kCloseId), Qt::LeftButton);
    });
    driver.start();
    CCommandEvent command(kSmallAbout);
    QCoreApplication::sendEvent(f.window.get(), &command);
    QVERIFY(shown);
}

void TestShell::withoutNotificationArea()
{
    MainFixture f;
    QVERIFY(!f.window->Tray().IsAdded());
    QVERIFY(f.window->Tray().SetIcon(QIcon())); // kept, for a notification area that comes later
    // A left click on an icon that is not there must not hide the window for good.
    TrayNotifyEvent leftClick(WM_TRAY_NOTIFY, kTrayIconId, TrayNotifyEvent::kLeftButtonDown);
    QCoreApplication::sendEvent(f.window.get(), &leftClick);
    QVERIFY(f.window->isVisible());
    // Events of another icon are ignored.
    TrayNotifyEvent other(WM_TRAY_NOTIFY, 7, TrayNotifyEvent::kRightButtonUp);
    QCoreApplication::sendEvent(f.window.get(), &other);
    QVERIFY(!f.window->MainMenu().IsOpen());
    // Everything else is set up: panels, region lists, promotion lines.
    QCOMPARE(f.window->Panel(0)->List()->RowCount(), 10);
    QTRY_COMPARE(f.window->Banner(1)->EntryCount(), 2);
}

void TestShell::promotionLines()
{
    const QString site = u"http://www.example.com:8080/index.php"_qs;
    QCOMPARE(PromotionLines::SiteHost(site), u"www.example.com:8080"_qs);
    QCOMPARE(PromotionLines::SiteHost(u"https://example.com/"_qs), u"example.com"_qs);
    const auto one = PromotionLines::ForLine(0, site);
    QCOMPARE(one.size(), 1);
    QCOMPARE(one[0].text, u"Morvik智能竞价软件-百度版 火热促销中！"_qs);
    const auto two = PromotionLines::ForLine(1, site);
    QCOMPARE(two.size(), 2);
    QCOMPARE(two[0].text, u"Morvik智能竞价软件-360版 火热促销中！"_qs);
    QCOMPARE(two[1].text, u"Morvik智能竞价软件-百度版 火热促销中！"_qs);
    QCOMPARE(two[1].address, u"www.example.com:8080"_qs);

    MainFixture f;
    CScrollLink* banner = f.window->Banner(0);
    QTRY_COMPARE(banner->EntryCount(), 1);
    QVERIFY(banner->IsScrolling());
    QCOMPARE(banner->EntryAddress(0),
             PromotionLines::SiteHost(QString::fromUtf8(OnlineConfig::kMakerSiteUrl)));
    QTRY_COMPARE(f.window->Banner(1)->EntryCount(), 2); // the two lines fill independently
    QCOMPARE(f.window->Banner(1)->EntryText(0), two[0].text);
}

void TestShell::signInAfterTheWindowOpens()
{
    MainFixture f; // shown before the runner exists: no sign-in offered yet
    int runs = 0;
    Cquorvane_helperDlg w(f.store, f.paths);
    w.SetSignInRunner([&](QWidget* owner) {
        ++runs;
        [&] { QCOMPARE(owner, &w); }();
        CurrentAccount.accountName = u"张三"_qs;
        return int(QDialog::Accepted);
    });
    w.show();
    QCOMPARE(runs, 0); // it comes after the window, from the event loop
    QTRY_COMPARE(runs, 1);
    QCOMPARE(w.windowTitle(), u"张三-FarlaneMorvikQuorvane"_qs);
    QVERIFY(w.StatusText().startsWith(u"【张三】登录时间："_qs));
    QTest::qWait(300);
    QCOMPARE(runs, 1); // once per window
}

void TestShell::otherWindowsWorkUnderDialogs_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("message box") << u"close question"_qs;
    QTest::newRow("feedback") << u"feedback"_qs;
    QTest::newRow("关于我们") << u"about"_qs;
    QTest::newRow("window menu about box") << u"small about"_qs;
    QTest::newRow("new template") << u"new template"_qs;
}

// Every dialog of the main window is modal to that window only: the icon in the notification
// area, a window of its own, goes on taking clicks while one is open.
void TestShell::otherWindowsWorkUnderDialogs()
{
    QFETCH(QString, dialog);
    MainFixture f;
    IconStandIn icon;
    icon.setGeometry(1300, 740, 22, 22);
    icon.show();
    QVERIFY(QTest::qWaitForWindowExposed(&icon));

    bool checked = false;
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || checked)
            return;
        checked = true;
        QCOMPARE(modal->parentWidget(), f.window.get());
        QCOMPARE(modal->windowModality(), Qt::WindowModal);
        PressOn(icon);
        QCOMPARE(icon.presses, 1);
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->button(QMessageBox::No)->click();
        else
            qobject_cast<QDialog*>(modal)->reject();
    });
    driver.start();
    signedIn = true; // so that No to the question changes nothing
    if (dialog == u"close question") {
        f.Click(kClose);
    } else if (dialog == u"feedback") {
        f.Click(kFeedback);
    } else if (dialog == u"new template") {
        f.Click(kInsert);
    } else {
        CCommandEvent command(dialog == u"about" ? kAbout : kSmallAbout);
        QCoreApplication::sendEvent(f.window.get(), &command);
    }
    QTRY_VERIFY(checked);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(f.window->isVisible());
}

void TestShell::quitFromTheTrayDuringSignIn_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("ends");
    QTest::newRow("yes: ends, asked once") << int(QMessageBox::Yes) << true;
    QTest::newRow("no: the open sign-in stays, no second one") << int(QMessageBox::No) << false;
}

// "退出软件" chosen from the tray while the sign-in dialog is open.
void TestShell::quitFromTheTrayDuringSignIn()
{
    QFETCH(int, answer);
    QFETCH(bool, ends);
    MainFixture f;
    f.window.reset(); // one main window, whose sign-in runner is set before it opens
    Cquorvane_helperDlg w(f.store, f.paths);
    int runs = 0;
    QPointer<QDialog> open;
    w.SetSignInRunner([&](QWidget* owner) {
        ++runs;
        QDialog signIn(owner);
        open = &signIn;
        return ModalDialog::Run(signIn);
    });
    MessageBoxCatcher catcher;
    catcher.AnswerNext(QMessageBox::StandardButton(answer));
    QSignalSpy finished(&w, &QDialog::finished);
    // The sign-in dialog runs its own loop: the tray's command comes while it turns, and the
    // outcome is noted before the dialog, if still open, is left.
    bool chosen = false;
    bool stillOpen = false;
    QTimer tray;
    tray.setInterval(5);
    QObject::connect(&tray, &QTimer::timeout, [&] {
        if (!open || !open->isVisible() || chosen)
            return;
        chosen = true;
        CCommandEvent quit(kQuit);
        QCoreApplication::sendEvent(&w, &quit);
        QTest::qWait(100);
        stillOpen = open && open->isVisible();
        if (stillOpen)
            open->accept();
    });
    tray.start();
    w.show();
    QTRY_VERIFY(chosen);
    QTRY_VERIFY(!open);
    QCOMPARE(catcher.Texts(), QStringList{u"确认关闭Quorvane吗？"_qs});
    QCOMPARE(runs, 1);
    QCOMPARE(finished.count(), ends ? 1 : 0);
    QCOMPARE(stillOpen, !ends);
}

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
