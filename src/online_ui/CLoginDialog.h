#pragma once

#include "CYUiEntity.h"
#include "LoginForm.h"

#include <QTimer>

#include <string>

class CHyperLink;
class CYButton;
class CYCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The sign-in window. Run it modally: Accepted once the account service has accepted the
// account (CurrentAccount and signedIn are set, the account is stored), Rejected when the user
// closed it. A remembered account with auto sign-in starts its attempt as soon as the window
// runs. The request runs on a worker thread; meanwhile the sign-in button shows the waiting
// strip and the window cannot be closed.
class CLoginDialog : public CYUiEntity {
    Q_OBJECT
public:
    enum ControlId {
        IDC_SIGN_IN = 1,
        IDC_ACCOUNT = 1029,
        IDC_CLOSE = 1035,
        IDC_REMEMBER = 1063,
        IDC_PASSWORD = 1076,
        IDC_AUTO_LOGIN = 1077,
        IDC_ACCOUNT_LABEL = 1078,
        IDC_PASSWORD_LABEL = 1079,
        IDC_LOST_PASSWORD = 1080,
        IDC_REGISTER = 1081,
    };
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 240;
    // The waiting strip's frames follow each other at this pace.
    static constexpr int kWaitingFrameMs = 300;

    // Addresses default to the compiled-in services; tests give their own.
    explicit CLoginDialog(QWidget* parent = nullptr,
                          std::string accountServiceUrl = DefaultAccountServiceUrl(),
                          const QString& memberSiteUrl = DefaultMemberSiteUrl());

    bool IsSigningIn() const { return m_form.IsBusy(); }

    static std::string DefaultAccountServiceUrl();
    static QString DefaultMemberSiteUrl();

protected:
    void LoadSkinImages() override;
    void PaintContent(QPainter& painter) override;
    void ReleaseSkinImages() override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void StartSignIn();
    void RequestClose();
    void ShowFields();
    void ShowWaiting(bool waiting);
    void OnAttemptFailed(const QString& message);
    void ShowMessage(const QString& text);

    LoginForm m_form;
    QImage m_header;
    QImage m_line;
    CYButton* m_close;
    CYButton* m_signIn;
    QComboBox* m_account;
    QLineEdit* m_password;
    CYCheckBox* m_remember;
    CYCheckBox* m_autoLogin;
    QLabel* m_accountLabel;
    QLabel* m_passwordLabel;
    CHyperLink* m_lostPassword;
    CHyperLink* m_register;
    QTimer m_waitingFrames;
    int m_waitingFrame = 0;
};
