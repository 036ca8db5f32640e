#include "CLoginDialog.h"

#include "AppMessageBox.h"
#include "CHyperLink.h"
#include "CYButton.h"
#include "CYCheckBox.h"
#include "OnlineConfig.h"
#include "OnlineMessages.h"
#include "SkinImage.h"
#include "SkinnedComboBox.h"
#include "SkinnedInputs.h"
#include "UiFont.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace {

const QString kCaption = QStringLiteral("登录Morvik账号");
// Height of the picture band under the caption.
constexpr int kHeaderHeight = 58;
constexpr int kFieldLeft = 100;
constexpr int kFieldWidth = 160;
constexpr int kFieldHeight = 26;
constexpr int kAccountTop = 74;
constexpr int kPasswordTop = 110;
constexpr int kTickTop = 145;
constexpr int kSignInX = 87;
constexpr int kSignInY = 176;

} // namespace

std::string CLoginDialog::DefaultAccountServiceUrl()
{
    return OnlineConfig::kAccountServiceUrl;
}

QString CLoginDialog::DefaultMemberSiteUrl()
{
    return QString::fromUtf8(OnlineConfig::kMemberSiteUrl);
}

CLoginDialog::CLoginDialog(QWidget* parent, std::string accountServiceUrl,
                           const QString& memberSiteUrl)
    : CYUiEntity(parent)
    , m_form(std::move(accountServiceUrl))
    , m_close(new CYButton(this))
    , m_signIn(new CYButton(QStringLiteral("登 录"), this))
    , m_account(new SkinnedComboBox(this))
    , m_password(new QLineEdit(this))
    , m_remember(new CYCheckBox(QStringLiteral("记住密码"), this))
    , m_autoLogin(new CYCheckBox(QStringLiteral("自动登录"), this))
    , m_accountLabel(new QLabel(QStringLiteral("用户名："), this))
    , m_passwordLabel(new QLabel(QStringLiteral("密  码："), this))
    , m_lostPassword(new CHyperLink(QStringLiteral("忘记密码？"), this))
    , m_register(new CHyperLink(QStringLiteral("用户注册"), this))
{
    SetControlId(m_signIn, IDC_SIGN_IN);
    SetControlId(m_account, IDC_ACCOUNT);
    SetControlId(m_close, IDC_CLOSE);
    SetControlId(m_remember, IDC_REMEMBER);
    SetControlId(m_password, IDC_PASSWORD);
    SetControlId(m_autoLogin, IDC_AUTO_LOGIN);
    SetControlId(m_accountLabel, IDC_ACCOUNT_LABEL);
    SetControlId(m_passwordLabel, IDC_PASSWORD_LABEL);
    SetControlId(m_lostPassword, IDC_LOST_PASSWORD);
    SetControlId(m_register, IDC_REGISTER);

    m_account->setEditable(true);
    m_account->setInsertPolicy(QComboBox::NoInsert);
    m_account->lineEdit()->setMaxLength(SignIn::kMaxAccountName);
    m_password->setEchoMode(QLineEdit::Password);
    SkinnedInputs::Style(m_password);
    for (CYCheckBox* box : {m_remember, m_autoLogin})
        box->setFont(UiFont::Make(UiFont::Face::SongTi, 13));
    SkinnedInputs::Style(m_accountLabel, 14);
    SkinnedInputs::Style(m_passwordLabel, 14);
    for (CHyperLink* link : {m_lostPassword, m_register})
        link->setFont(UiFont::Make(UiFont::Face::SongTi, 13, 400, true));

    const QString site = memberSiteUrl;
    m_lostPassword->SetAddress(site + QStringLiteral("/index.php?act=lostpassword"));
    m_register->SetAddress(site + QStringLiteral("/index.php?act=register&fromid="));

    InitSkin(false, false);

    connect(m_signIn, &CYButton::clicked, this, &CLoginDialog::StartSignIn);
    connect(m_close, &CYButton::clicked, this, &CLoginDialog::RequestClose);
    connect(m_account->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { m_form.AccountTyped(text); });
    // The list's choice lands in the box first; the account is loaded right after.
    connect(m_account, &QComboBox::activated, this, [this](int index) {
        const QString name = m_account->itemText(index);
        QTimer::singleShot(0, this, [this, name] { m_form.ChooseAccount(name); });
    });
    connect(m_password, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_form.SetPassword(text); });
    connect(m_remember, &CYCheckBox::toggled, this, [this](bool on) { m_form.SetRemember(on); });
    connect(m_autoLogin, &CYCheckBox::clicked, this,
            [this](bool on) { m_form.ClickAutoLogin(on); });
    connect(&m_form, &LoginForm::fieldsChanged, this, &CLoginDialog::ShowFields);
    connect(&m_form, &LoginForm::attemptFailed, this, &CLoginDialog::OnAttemptFailed);
    connect(&m_form, &LoginForm::signedInNow, this, [this] {
        ShowWaiting(false);
        accept();
    });

    m_waitingFrames.setInterval(kWaitingFrameMs);
    connect(&m_waitingFrames, &QTimer::timeout, this, [this] {
        m_waitingFrame = (m_waitingFrame + 1) % 3;
        m_signIn->SetState(m_waitingFrame);
    });

    m_form.Open();
    m_account->addItems(m_form.RememberedAccounts());
    ShowFields();
    m_account->setFocus();

    // Auto sign-in once the window runs.
    QTimer::singleShot(1, this, [this] {
        if (m_form.WantsAutoSignIn())
            StartSignIn();
    });
}

void CLoginDialog::LoadSkinImages()
{
    SetTitleAndSize(QString(), kWidth, kHeight);
    setWindowTitle(kCaption);
    m_line = SkinImage::LoadNamed(QStringLiteral("line.png"));
    m_header = SkinImage::LoadNamed(QStringLiteral("top_bg_logo.png"));
    m_close->SetImage(SkinImage::PathOf(QStringLiteral("top_close.png")), 4);
    m_close->MoveTo(WindowRect().width() - m_close->SliceWidth() - 1, 1);
    ShowWaiting(false);

    MoveChild(IDC_ACCOUNT_LABEL, 36, kAccountTop, kFieldLeft - 36, kFieldHeight);
    MoveChild(IDC_ACCOUNT, kFieldLeft, kAccountTop, kFieldWidth, kFieldHeight);
    MoveChild(IDC_PASSWORD_LABEL, 36, kPasswordTop, kFieldLeft - 36, kFieldHeight);
    MoveChild(IDC_PASSWORD, kFieldLeft, kPasswordTop, kFieldWidth, kFieldHeight);
    MoveChild(IDC_REMEMBER, kFieldLeft, kTickTop, 84, 20);
    MoveChild(IDC_AUTO_LOGIN, kFieldLeft + 90, kTickTop, 84, 20);
    const int linkLeft = kFieldLeft + kFieldWidth + 10;
    m_register->move(linkLeft, kAccountTop + (kFieldHeight - m_register->height()) / 2);
    m_lostPassword->move(linkLeft, kPasswordTop + (kFieldHeight - m_lostPassword->height()) / 2);
    m_close->raise();
}

void CLoginDialog::PaintContent(QPainter& painter)
{
    const int w = WindowRect().width();
    // The picture band replaces the plain caption band, so the logo goes on top again.
    DrawImagePart(m_header, 1, 1, w - 2, kHeaderHeight, 0, 0, m_header.width(), kHeaderHeight);
    if (!m_logo.isNull())
        painter.drawImage(9, 7, m_logo);
    painter.setFont(m_labelFont);
    painter.setPen(Qt::white);
    painter.drawText(QRect(40, 10, w - 80, 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     kCaption);
    DrawImagePart(m_line, 20, kSignInY - 10, w - 40, 1, 0, 0, m_line.width(), 1);
}

void CLoginDialog::ReleaseSkinImages()
{
    m_header = QImage();
    m_line = QImage();
}

void CLoginDialog::ShowFields()
{
    const LoginForm::Fields& f = m_form.Values();
    const QSignalBlocker a(m_account), p(m_password), r(m_remember), s(m_autoLogin);
    m_account->setEditText(f.account);
    m_password->setText(f.password);
    m_remember->setChecked(f.remember);
    m_autoLogin->setChecked(f.autoLogin);
}

void CLoginDialog::ShowWaiting(bool waiting)
{
    if (waiting) {
        m_signIn->SetImage(SkinImage::PathOf(QStringLiteral("loging.png")), 3);
        m_waitingFrame = 0;
        m_signIn->SetState(CYButton::Normal);
        m_waitingFrames.start();
    } else {
        m_waitingFrames.stop();
        m_signIn->SetImage(SkinImage::PathOf(QStringLiteral("mvk_login_button2.png")), 4, false,
                           true);
        m_signIn->SetCaptionStyle(Qt::white, true, 16, Qt::white);
        m_signIn->SetState(CYButton::Normal);
    }
    m_signIn->MoveTo(kSignInX, kSignInY);
    m_signIn->setEnabled(true);
    update();
}

void CLoginDialog::StartSignIn()
{
    QString message;
    switch (m_form.Start(message)) {
    case LoginForm::StartResult::Busy:
        return;
    case LoginForm::StartResult::Refused:
        ShowMessage(message);
        return;
    case LoginForm::StartResult::Started:
        ShowWaiting(true);
        return;
    }
}

void CLoginDialog::OnAttemptFailed(const QString& message)
{
    ShowWaiting(false);
    if (!message.isEmpty())
        ShowMessage(message);
}

void CLoginDialog::RequestClose()
{
    if (m_form.IsBusy()) {
        ShowMessage(OnlineMessages::kSignInBusy);
        return;
    }
    reject();
}

void CLoginDialog::closeEvent(QCloseEvent* event)
{
    if (m_form.IsBusy()) {
        event->ignore();
        ShowMessage(OnlineMessages::kSignInBusy);
        return;
    }
    CYUiEntity::closeEvent(event);
}

void CLoginDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        StartSignIn();
        return;
    default:
        CYUiEntity::keyPressEvent(event);
    }
}

void CLoginDialog::ShowMessage(const QString& text)
{
    AppMessageBox::Show(this, text, QString(), QMessageBox::Ok, QMessageBox::Warning);
}
