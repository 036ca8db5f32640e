#include "AccountStore.h"
#include "CHyperLink.h"
#include "CLoginDialog.h"
#include "CYButton.h"
#include "CYCheckBox.h"
#include "Envelope.h"
#include "MessageBoxCatcher.h"
#include "OnlineMessages.h"
#include "OnlineUiFixture.h"
#include "QuietHost.h"
#include "ServicesProcess.h"
#include "StubHttpServer.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace {

// Addresses the links hand to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls.append(url); }
};

// The sign-in window's controls, found by their ids.
struct Controls {
    explicit Controls(CLoginDialog& d)
        : account(qobject_cast<QComboBox*>(d.ChildById(CLoginDialog::IDC_ACCOUNT)))
        , password(qobject_cast<QLineEdit*>(d.ChildById(CLoginDialog::IDC_PASSWORD)))
        , remember(qobject_cast<CYCheckBox*>(d.ChildById(CLoginDialog::IDC_REMEMBER)))
        , autoLogin(qobject_cast<CYCheckBox*>(d.ChildById(CLoginDialog::IDC_AUTO_LOGIN)))
        , signIn(qobject_cast<CYButton*>(d.ChildById(CLoginDialog::IDC_SIGN_IN)))
        , close(qobject_cast<CYButton*>(d.ChildById(CLoginDialog::IDC_CLOSE)))
    {
    }
    bool Found() const { return account && password && remember && autoLogin && signIn && close; }
    // The normal four-state strip, usable again.
    bool Idle() const { return signIn->StateCount() == 4 && signIn->isEnabled(); }
    // The three-frame waiting strip.
    bool Waiting() const { return signIn->StateCount() == 3; }

    QComboBox* account;
    QLineEdit* password;
    CYCheckBox* remember;
    CYCheckBox* autoLogin;
    CYButton* signIn;
    CYButton* close;
};

// Replaces a box's text as the user does: select everything, type over it.
void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    OnlineUiFixture::TypeText(edit, text);
}

void SetTicked(CYCheckBox* box, bool on)
{
    if (box->isChecked() != on)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

QByteArray SealedReply(const std::string& json)
{
    return StubHttpServer::Response(
        QByteArray::fromStdString(Envelope::EncryptToHex(Envelope::ACCOUNT_KEY, json)));
}

} // namespace

// The real sign-in window against the reference account service.
class LoginDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void signIn_data();
    void signIn();
    void rememberedAcrossTwoStarts_data();
    void rememberedAcrossTwoStarts();
    void choosingARememberedAccount();
    void autoLoginBoxStoresAtOnce();
    void secondAttemptIsIgnored();
    void closedWindowDropsTheReply();
    void memberSiteLinks();

private:
    std::unique_ptr<QTemporaryDir> m_services;
    std::unique_ptr<ServicesProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_root;
};

void LoginDialogTest::initTestCase()
{
    OnlineUiFixture::UseBuiltSkin();
    m_services = std::make_unique<QTemporaryDir>();
    m_process = std::make_unique<ServicesProcess>(m_services->filePath("services"));
    QCOMPARE(m_process->Run({"add-account", "demo", "demo123"}), 0);
    QCOMPARE(m_process->Run({"add-account", "营销 部%", "密码"}), 0);
    QVERIFY(m_process->Start());
}

void LoginDialogTest::init()
{
    m_root = OnlineUiFixture::FreshDataRoot();
    QVERIFY(m_root->isValid());
    OnlineUiFixture::ResetAccount();
}

void LoginDialogTest::signIn_data()
{
    // 0 account service, 1 refusing, 2 not the service, 3 stub, 4 unreachable
    QTest::addColumn<int>("service");
    QTest::addColumn<QByteArray>("stubReply");
    QTest::addColumn<bool>("storeOpens");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("messages");

    const std::string echo = Envelope::EncryptToHex(Envelope::REPLY_TIME_KEY, "NOT THE NONCE");
    QTest::newRow("signed in") << 0 << QByteArray() << true << "demo"
                               << "demo123" << QStringList{};
    QTest::newRow("name with space, percent and CJK") << 0 << QByteArray() << true << "营销 部%"
                                                      << "密码" << QStringList{};
    QTest::newRow("wrong password")
        << 0 << QByteArray() << true << "demo"
        << "demo124" << QStringList{OnlineMessages::kCredentialsRefused};
    QTest::newRow("unknown account")
        << 0 << QByteArray() << true << "nobody"
        << "demo123" << QStringList{OnlineMessages::kCredentialsRefused};
    QTest::newRow("no account") << 0 << QByteArray() << true << ""
                                << "demo123" << QStringList{OnlineMessages::kEmptyAccount};
    QTest::newRow("no password") << 0 << QByteArray() << true << "demo"
                                 << "" << QStringList{OnlineMessages::kEmptyPassword};
    QTest::newRow("service refusing connections")
        << 1 << QByteArray() << true << "demo"
        << "demo123" << QStringList{OnlineMessages::kSignInNetworkFailed};
    QTest::newRow("service unreachable")
        << 4 << QByteArray() << true << "demo"
        << "demo123" << QStringList{OnlineMessages::kSignInNetworkFailed};
    QTest::newRow("an error page instead of the service")
        << 2 << QByteArray() << true << "demo"
        << "demo123" << QStringList{OnlineMessages::kCheckNetwork};
    QTest::newRow("reply echoes another nonce")
        << 3 << SealedReply(R"({"servertime":"2024-01-01 10:00:00","time":")" + echo + "\"}")
        << true << "demo"
        << "demo123" << QStringList{OnlineMessages::kSignInFailed};
    QTest::newRow("reply without its time member")
        << 3 << SealedReply(R"({"servertime":"2024-01-01 10:00:00"})") << true << "demo"
        << "demo123" << QStringList{OnlineMessages::kSignInFailed};
    QTest::newRow("store cannot be opened")
        << 0 << QByteArray() << false << "demo"
        << "demo123" << QStringList{OnlineMessages::kStoreUnavailable};
}

void LoginDialogTest::signIn()
{
    QFETCH(int, service);
    QFETCH(QByteArray, stubReply);
    QFETCH(bool, storeOpens);
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QStringList, messages);

    StubHttpServer stub;
    QVERIFY(stub.Listen());
    stub.Answer(stubReply);
    const QuietHost unreachable(QuietHost::Kind::Unreachable);
    const std::string url = service == 0   ? m_process->BaseUrl()
                            : service == 1 ? DeadBaseUrl()
                            : service == 2 ? m_process->BaseUrl() + "/nowhere"
                            : service == 3 ? stub.BaseUrl()
                                           : unreachable.BaseUrl();
    const std::string storePath = AccountStore::DatabasePath;

    MessageBoxCatcher boxes;
    CLoginDialog dialog(nullptr, url);
    Controls c(dialog);
    QVERIFY(c.Found());
    dialog.show();
    TypeInto(c.account->lineEdit(), account);
    TypeInto(c.password, password);
    if (!storeOpens)
        AccountStore::DatabasePath = m_root->filePath("missing/folder/QRVN.db").toStdString();
    QTest::mouseClick(c.signIn, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsSigningIn(), 20000);
    const bool accepted = messages.isEmpty() && service == 0;
    if (accepted)
        QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    else
        QTRY_COMPARE(boxes.Texts(), messages);
    AccountStore::DatabasePath = storePath;

    QCOMPARE(dialog.isVisible(), !accepted);
    QCOMPARE(bool(signedIn), accepted);
    QVERIFY(c.Idle());
    std::vector<AccountStore::StoredAccount> rows;
    QVERIFY(AccountStore::ListAccounts(AccountStore::DatabasePath, rows));
    QCOMPARE(int(rows.size()), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(QString::fromStdString(rows[0].name), account);
        QCOMPARE(CurrentAccount.accountName, account);
        QCOMPARE(QString::fromStdString(CurrentAccount.truename), account);
        QVERIFY(!CurrentAccount.levelname.empty());
    }
    for (const MessageBoxCatcher::Shown& box : boxes.Boxes())
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void LoginDialogTest::rememberedAcrossTwoStarts_data()
{
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("autoLogin");
    QTest::newRow("remembered, automatic") << true << true;
    QTest::newRow("remembered only") << true << false;
    QTest::newRow("not remembered") << false << false;
}

void LoginDialogTest::rememberedAcrossTwoStarts()
{
    QFETCH(bool, remember);
    QFETCH(bool, autoLogin);
    MessageBoxCatcher boxes;
    {
        CLoginDialog first(nullptr, m_process->BaseUrl());
        Controls c(first);
        first.show();
        QVERIFY(c.remember->isChecked()); // a machine without remembered accounts
        TypeInto(c.account->lineEdit(), "demo");
        TypeInto(c.password, "demo123");
        SetTicked(c.remember, remember);
        SetTicked(c.autoLogin, autoLogin);
        QCOMPARE(c.remember->isChecked(), remember);
        QTest::mouseClick(c.signIn, Qt::LeftButton);
        QTRY_COMPARE(first.result(), int(QDialog::Accepted));
    }

    OnlineUiFixture::ResetAccount(); // the second start
    CLoginDialog second(nullptr, m_process->BaseUrl());
    Controls c(second);
    QCOMPARE(c.account->count(), 1);
    QCOMPARE(c.account->currentText(), QString("demo"));
    QCOMPARE(c.password->text(), remember ? SignIn::kMaskedPassword : QString());
    QCOMPARE(c.remember->isChecked(), remember);
    QCOMPARE(c.autoLogin->isChecked(), autoLogin);
    second.show();
    if (autoLogin) {
        // Signs in by itself, with the stored digest.
        QTRY_COMPARE(second.result(), int(QDialog::Accepted));
        QVERIFY(signedIn);
    } else {
        QTest::qWait(100);
        QVERIFY(!second.IsSigningIn());
        QVERIFY(second.isVisible());
        if (!remember)
            TypeInto(c.password, "demo123");
        QTest::mouseClick(c.signIn, Qt::LeftButton);
        QTRY_COMPARE(second.result(), int(QDialog::Accepted));
    }
    QVERIFY(boxes.Texts().isEmpty());
}

void LoginDialogTest::choosingARememberedAccount()
{
    const std::string demo = Envelope::Md5HexUpper("demo123");
    OnlineUiFixture::StoreRow("demo", demo, 0, "2024-02-01 10:00:00");
    OnlineUiFixture::StoreRow("营销 部%", "", 0, "2024-01-01 10:00:00");
    CLoginDialog dialog(nullptr, m_process->BaseUrl());
    Controls c(dialog);
    dialog.show();
    QCOMPARE(c.account->count(), 2);
    QCOMPARE(c.password->text(), SignIn::kMaskedPassword);

    // Choosing from the list, as the user does.
    c.account->setCurrentIndex(1);
    emit c.account->activated(1);
    QTRY_COMPARE(c.password->text(), QString());
    QCOMPARE(c.account->currentText(), QString("营销 部%"));
    QVERIFY(!c.remember->isChecked());

    c.account->setCurrentIndex(0);
    emit c.account->activated(0);
    QTRY_COMPARE(c.password->text(), SignIn::kMaskedPassword);
    QVERIFY(c.remember->isChecked());

    // Typing another name takes the masked digest away.
    QTest::keyClick(c.account->lineEdit(), Qt::Key_End);
    QTest::keyClicks(c.account->lineEdit(), "x");
    QCOMPARE(c.account->currentText(), QString("demox"));
    QCOMPARE(c.password->text(), QString());

    // The mask of the chosen account signs in with its stored digest.
    TypeInto(c.account->lineEdit(), "demo");
    c.account->setCurrentIndex(0);
    emit c.account->activated(0);
    QTRY_COMPARE(c.password->text(), SignIn::kMaskedPassword);
    QTest::keyClick(c.password, Qt::Key_Return);
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
}

void LoginDialogTest::autoLoginBoxStoresAtOnce()
{
    OnlineUiFixture::StoreRow("demo", "", 0, "2024-02-01 10:00:00");
    CLoginDialog dialog(nullptr, m_process->BaseUrl());
    Controls c(dialog);
    dialog.show();
    QVERIFY(!c.remember->isChecked());

    SetTicked(c.autoLogin, true);
    QCOMPARE(AccountStore::LoadAccount(AccountStore::DatabasePath, "demo").autoLogin, 1);
    QVERIFY(c.remember->isChecked());
    SetTicked(c.autoLogin, false);
    QCOMPARE(AccountStore::LoadAccount(AccountStore::DatabasePath, "demo").autoLogin, 0);
    QVERIFY(c.remember->isChecked());
    QVERIFY(!dialog.IsSigningIn());
}

void LoginDialogTest::secondAttemptIsIgnored()
{
    StubHttpServer silent;
    QVERIFY(silent.Listen());
    MessageBoxCatcher boxes;
    CLoginDialog dialog(nullptr, silent.BaseUrl());
    QSignalSpy finished(&dialog, &QDialog::finished);
    Controls c(dialog);
    dialog.show();
    TypeInto(c.account->lineEdit(), "demo");
    TypeInto(c.password, "demo123");
    QTest::mouseClick(c.signIn, Qt::LeftButton);
    QVERIFY(dialog.IsSigningIn());
    QVERIFY(c.Waiting());
    QTRY_COMPARE(silent.Requests(), 1);

    // The waiting strip moves through its frames while the window stays responsive.
    QSet<int> frames;
    for (int i = 0; i < 20 && frames.size() < 3; ++i) {
        frames.insert(c.signIn->State());
        QTest::qWait(100);
    }
    QCOMPARE(frames.size(), 3);

    // Neither a click, Enter nor another sign-in starts a second request.
    QTest::mouseClick(c.signIn, Qt::LeftButton);
    QTest::keyClick(c.password, Qt::Key_Return);
    QTest::qWait(300);
    QCOMPARE(silent.Requests(), 1);

    // It cannot be closed meanwhile; Escape does nothing.
    QTest::mouseClick(c.close, Qt::LeftButton);
    QTRY_COMPARE(boxes.Texts(), QStringList{OnlineMessages::kSignInBusy});
    dialog.close();
    QTRY_COMPARE(boxes.Texts().size(), 2);
    QCOMPARE(boxes.Texts().last(), OnlineMessages::kSignInBusy);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QCOMPARE(finished.size(), 0);

    // The service goes away: the attempt ends saying so, and the window is usable again.
    silent.DropAll();
    QTRY_VERIFY(!dialog.IsSigningIn());
    QTRY_COMPARE(boxes.Texts().size(), 3);
    QCOMPARE(boxes.Texts().last(), OnlineMessages::kSignInNetworkFailed);
    QVERIFY(c.Idle());
    QVERIFY(dialog.isVisible());

    QTest::mouseClick(c.close, Qt::LeftButton);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!signedIn);
}

void LoginDialogTest::closedWindowDropsTheReply()
{
    StubHttpServer silent;
    QVERIFY(silent.Listen());
    MessageBoxCatcher boxes;
    {
        auto dialog = std::make_unique<CLoginDialog>(nullptr, silent.BaseUrl());
        Controls c(*dialog);
        dialog->show();
        TypeInto(c.account->lineEdit(), "demo");
        TypeInto(c.password, "demo124");
        QTest::mouseClick(c.signIn, Qt::LeftButton);
        QTRY_COMPARE(silent.Requests(), 1);
        // The owner goes away while the worker still waits (the program ending).
    }
    // The refusal arrives for a window that is gone: nothing is shown, nothing breaks.
    silent.FinishHeld(StubHttpServer::Response("404"));
    QTest::qWait(300);
    QVERIFY(boxes.Texts().isEmpty());
    QVERIFY(!signedIn);
}

void LoginDialogTest::memberSiteLinks()
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("http", &catcher, "Open");
    CLoginDialog dialog(nullptr, m_process->BaseUrl(), "http://members.example");
    dialog.show();
    for (int id : {CLoginDialog::IDC_LOST_PASSWORD, CLoginDialog::IDC_REGISTER}) {
        auto* link = qobject_cast<CHyperLink*>(dialog.ChildById(id));
        QVERIFY(link);
        QVERIFY(link->isVisible());
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(2, link->height() / 2));
    }
    QDesktopServices::unsetUrlHandler("http");
    QCOMPARE(catcher.urls,
             (QList<QUrl>{QUrl("http://members.example/index.php?act=lostpassword"),
                          QUrl("http://members.example/index.php?act=register&fromid=")}));
    QVERIFY(dialog.isVisible());
}

QTEST_MAIN(LoginDialogTest)
#include "tst_login_dialog.moc"
