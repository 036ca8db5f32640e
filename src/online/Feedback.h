#pragma once

#include <QString>
#include <QStringList>

#include <string>

class CNetworkClient;

// The feedback submission without its window: checks, payload and the exchange.
namespace Feedback {

// Contact kinds in list order; 0 (QQ) and 4 (e-mail) have their contact checked.
inline const QStringList kContactKinds = {
    QStringLiteral("QQ"),   QStringLiteral("飞信"), QStringLiteral("旺旺"),
    QStringLiteral("MSN"),  QStringLiteral("邮箱"), QStringLiteral("电话/手机"),
    QStringLiteral("其他"),
};
inline constexpr int kQqKind = 0;
inline constexpr int kEmailKind = 4;

struct SystemInfo {
    std::string osName;
    std::string memoryText;
    std::string osBits;
    std::string cpuBrand;
    // Computed once when the feedback window opens.
    static SystemInfo Collect();
};

struct Input {
    QString content; // as typed, CR LF line breaks
    QString contact;
    int kindIndex = 0;
};

// The first failing check's message, or empty when the input may be sent.
QString Check(const Input& input);

// The FastWriter text of the feedback object.
std::string BuildPayload(const Input& input, const SystemInfo& info, const std::string& macList,
                         const std::string& localTime);

struct Outcome {
    bool accepted = false;
    QString message; // shown either way; an information box when accepted
};

// The service's answer: performResult is CNetworkClient::Perform's result; only a body of exactly
// "200" is an acceptance.
Outcome JudgeReply(int performResult, const std::string& body);

// Checks, then posts to the feedback service with the window's client.
Outcome Submit(CNetworkClient& client, const std::string& feedbackServiceUrl, const Input& input,
               const SystemInfo& info, const std::string& macList);

} // namespace Feedback
