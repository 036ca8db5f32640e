#pragma once

#include "SignIn.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

class WorkerReply;

// The sign-in dialog without its widgets: the values of its boxes, the remembered accounts and
// the masked stored digest, the store writes, and the one attempt that may run at a time. The
// request runs on a worker thread; everything else happens on the thread that owns the form.
class LoginForm : public QObject {
    Q_OBJECT
public:
    struct Fields {
        QString account;
        QString password; // SignIn::kMaskedPassword while it stands for a stored digest
        bool remember = false;
        bool autoLogin = false;
    };

    enum class StartResult {
        Started,
        Refused, // input refused; the message says why
        Busy,    // an attempt is under way: nothing happens
    };

    explicit LoginForm(std::string accountServiceUrl, QObject* parent = nullptr);
    ~LoginForm() override;

    const Fields& Values() const { return m_fields; }
    // Remembered account names in the order of the store's list.
    const QStringList& RememberedAccounts() const { return m_accounts; }
    bool IsBusy() const { return m_busy; }
    bool WantsAutoSignIn() const;

    // The boxes as the user changes them; none of these emits fieldsChanged.
    void SetPassword(const QString& text) { m_fields.password = text; }
    void SetRemember(bool on) { m_fields.remember = on; }

    // Reads the remembered accounts, preselects the first and shows it.
    void Open();
    // Typed into the account box: a masked password belongs to another account and goes.
    void AccountTyped(const QString& text);
    // An account picked from the list: its stored digest and auto sign-in flag.
    void ChooseAccount(const QString& name);
    // The auto sign-in box clicked: stored at once, and ticking it ticks remember as well.
    void ClickAutoLogin(bool on);

    // Starts an attempt for the current values. message gets the text to show when refused.
    StartResult Start(QString& message);

signals:
    // The form changed its values itself; the window shows them again.
    void fieldsChanged();
    // The attempt ended without signing in; message is empty when there is nothing to show.
    void attemptFailed(const QString& message);
    // CurrentAccount and signedIn are set and the account is stored.
    void signedInNow();

private:
    void ShowCurrentAccount();
    void OnAttempt(const SignIn::Attempt& attempt);

    std::string m_accountServiceUrl;
    Fields m_fields;
    QStringList m_accounts;
    bool m_busy = false;
    // What the attempt under way sent, to store once the reply has been judged.
    QString m_attemptAccount;
    QString m_attemptDigest;
    std::shared_ptr<WorkerReply> m_reply;
};
