#include "LoginForm.h"

#include "AccountStore.h"
#include "Envelope.h"
#include "WorkerReply.h"

#include <thread>

LoginForm::LoginForm(std::string accountServiceUrl, QObject* parent)
    : QObject(parent)
    , m_accountServiceUrl(std::move(accountServiceUrl))
    , m_reply(std::make_shared<WorkerReply>(this))
{
}

LoginForm::~LoginForm()
{
    m_reply->Close();
}

bool LoginForm::WantsAutoSignIn() const
{
    return CurrentAccount.autoLogin != 0;
}

void LoginForm::Open()
{
    m_fields.remember = true;
    m_accounts.clear();
    std::vector<AccountStore::StoredAccount> stored;
    AccountStore::ListAccounts(AccountStore::DatabasePath, stored);
    for (const AccountStore::StoredAccount& row : stored) {
        if (row.name.empty())
            continue;
        const QString name = QString::fromUtf8(row.name.data(), qsizetype(row.name.size()));
        if (m_accounts.isEmpty()) {
            CurrentAccount.accountName = name.left(SignIn::kMaxAccountName);
            CurrentAccount.passwordDigest = QString::fromStdString(row.digest);
            CurrentAccount.autoLogin = row.autoLogin;
        }
        m_accounts.append(name);
    }
    ShowCurrentAccount();
}

void LoginForm::ShowCurrentAccount()
{
    m_fields.account = CurrentAccount.accountName;
    if (!CurrentAccount.passwordDigest.isEmpty()) {
        m_fields.password = SignIn::kMaskedPassword;
        m_fields.remember = true;
    } else {
        m_fields.password.clear();
        // Ticked on a machine without remembered accounts.
        m_fields.remember = m_fields.account.isEmpty();
    }
    m_fields.autoLogin = CurrentAccount.autoLogin != 0;
    emit fieldsChanged();
}

void LoginForm::AccountTyped(const QString& text)
{
    m_fields.account = text;
    if (m_fields.password == SignIn::kMaskedPassword) {
        m_fields.password.clear();
        emit fieldsChanged();
    }
}

void LoginForm::ChooseAccount(const QString& name)
{
    if (m_fields.password == SignIn::kMaskedPassword)
        m_fields.password.clear();
    m_fields.account = name;
    const AccountStore::StoredAccount stored =
        AccountStore::LoadAccount(AccountStore::DatabasePath, Envelope::Utf8(name));
    CurrentAccount.accountName = name.left(SignIn::kMaxAccountName);
    CurrentAccount.passwordDigest = QString::fromStdString(stored.digest);
    CurrentAccount.autoLogin = stored.autoLogin;
    ShowCurrentAccount();
}

void LoginForm::ClickAutoLogin(bool on)
{
    m_fields.autoLogin = on;
    AccountStore::StoreAutoLogin(AccountStore::DatabasePath, Envelope::Utf8(m_fields.account),
                                 on ? 1 : 0);
    if (on && !m_fields.remember) {
        m_fields.remember = true;
        emit fieldsChanged();
    }
}

LoginForm::StartResult LoginForm::Start(QString& message)
{
    if (m_busy)
        return StartResult::Busy;
    message = SignIn::CheckInput(m_fields.account, m_fields.password);
    if (!message.isEmpty())
        return StartResult::Refused;

    const QString digest = SignIn::DigestFor(m_fields.password, CurrentAccount.passwordDigest);
    SignIn::BeginAttempt(CurrentAccount, m_fields.account, digest);
    m_attemptAccount = CurrentAccount.accountName;
    m_attemptDigest = CurrentAccount.passwordDigest;
    m_busy = true;

    // The worker gets its own copies, so nothing it reads changes under it; it never touches
    // the form itself, only the call it posts does, on the form's thread.
    std::thread([this, reply = m_reply, url = m_accountServiceUrl, account = CurrentAccount] {
        SignIn::Attempt attempt = SignIn::SendRequest(url, account);
        reply->Post([this, attempt = std::move(attempt)] { OnAttempt(attempt); });
    }).detach();
    return StartResult::Started;
}

void LoginForm::OnAttempt(const SignIn::Attempt& attempt)
{
    if (attempt.result != SignIn::Attempt::Result::ReplyArrived) {
        m_busy = false;
        emit attemptFailed(attempt.message);
        return;
    }
    const SignIn::ReplyContext context{AccountStore::DatabasePath, m_attemptAccount,
                                       m_attemptDigest, m_fields.remember, m_fields.autoLogin};
    const SignIn::ReplyOutcome outcome =
        SignIn::HandleReply(attempt.reply, attempt.nonce, context, CurrentAccount);
    m_busy = false;
    if (outcome.signedIn)
        emit signedInNow();
    else
        emit attemptFailed(outcome.message);
}
