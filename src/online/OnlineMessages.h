#pragma once

#include <QString>

// Texts the online exchanges hand to the windows that show them, character for character.
namespace OnlineMessages {

// Account store.
inline const QString kStoreOpenFailed = QStringLiteral("数据库打开失败！");
inline const QString kStoreUnavailable = QStringLiteral("无法连接数据库");
inline const QString kLocalStoreUnavailable = QStringLiteral("无法连接本地数据库");
inline const QString kNotAutoLogin = QStringLiteral("该账号未自动登录");
inline const QString kAutoLoginCancelled = QStringLiteral("取消自动登录成功");

// Sign-in.
inline const QString kEmptyAccount = QStringLiteral("用户名不能为空!");
inline const QString kEmptyPassword = QStringLiteral("密码不能为空!");
inline const QString kCredentialsRefused =
    QStringLiteral("登录失败，请检查您的用户名和密码是否正确!");
inline const QString kCheckNetwork = QStringLiteral("登录失败，请检查网络是否正常");
inline const QString kSignInFailed = QStringLiteral("登录失败");
inline const QString kSignInBusy = QStringLiteral("正在登录中，请勿关闭!");
inline const QString kSignInNetworkFailed = QStringLiteral("网络连接失败，请检查网络后重试");

// Feedback.
inline const QString kFeedbackContentMissing = QStringLiteral("请填写您的问题或建议！");
inline const QString kFeedbackContactMissing = QStringLiteral("请填写您的联系方式！");
inline const QString kFeedbackBadQq = QStringLiteral("您输入的QQ号不合法！");
inline const QString kFeedbackBadEmail = QStringLiteral("您输入的邮箱地址不合法！");
inline const QString kFeedbackNetworkError = QStringLiteral("网络错误，请重试!");
inline const QString kFeedbackDataError = QStringLiteral("数据错误，请重试!");
inline const QString kFeedbackAccepted =
    QStringLiteral("提交成功，感谢您对Morvik的支持，我们会尽快处理您的问题！");
inline const QString kFeedbackBusy = QStringLiteral("正在提交中，请勿关闭!");
inline const QString kFeedbackHint =
    QStringLiteral("请详细描述您的问题现象，以便我们快速解决问题！");

} // namespace OnlineMessages
