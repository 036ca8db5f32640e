#include "Feedback.h"

#include "CNetworkClient.h"
#include "Envelope.h"
#include "MachineInfo.h"
#include "OnlineMessages.h"
#include "ProductInfo.h"
#include "TextRules.h"

#include <json/json.h>

#include <fmt/format.h>

#include <regex>

namespace Feedback {
namespace {

std::string TrimBytes(const std::string& text)
{
    return Envelope::Utf8(TextRules::Trimmed(QString::fromStdString(text)));
}

bool WholeMatch(const std::string& text, const char* pattern)
{
    const std::regex expression(pattern, std::regex::ECMAScript);
    return std::regex_match(text, expression);
}

QString KindText(int index)
{
    return index >= 0 && index < kContactKinds.size() ? kContactKinds.at(index) : QString();
}

} // namespace

SystemInfo SystemInfo::Collect()
{
    return {MachineInfo::GetOsName(), MachineInfo::GetMemoryText(), MachineInfo::GetOsBits(),
            MachineInfo::GetCpuBrand()};
}

QString Check(const Input& input)
{
    const QStringView content = TextRules::Trimmed(input.content);
    if (content.isEmpty() || content == OnlineMessages::kFeedbackHint)
        return OnlineMessages::kFeedbackContentMissing;
    const std::string contact = Envelope::Utf8(TextRules::Trimmed(input.contact));
    if (contact.empty())
        return OnlineMessages::kFeedbackContactMissing;
    if (input.kindIndex == kQqKind && !WholeMatch(contact, "[1-9][0-9]{4,14}"))
        return OnlineMessages::kFeedbackBadQq;
    if (input.kindIndex == kEmailKind &&
        !WholeMatch(contact, "([0-9A-Za-z\\-_\\.]+)@([0-9a-z]+\\.[a-z]{2,3}(\\.[a-z]{2})?)"))
        return OnlineMessages::kFeedbackBadEmail;
    return {};
}

std::string BuildPayload(const Input& input, const SystemInfo& info, const std::string& macList,
                         const std::string& localTime)
{
    const QString contactText = KindText(input.kindIndex) + QStringLiteral("：") +
                                TextRules::Trimmed(input.contact).toString();
    Json::Value object(Json::objectValue);
    object["appid"] = ProductInfo::kProductIdText;
    object["appversion"] = ProductInfo::kVersion;
    object["contact"] = Envelope::UrlEncode(Envelope::Utf8(contactText));
    object["content"] = Envelope::UrlEncode(Envelope::Utf8(TextRules::Trimmed(input.content)));
    object["cpu"] = Envelope::UrlEncode(TrimBytes(info.cpuBrand));
    object["memory"] = Envelope::UrlEncode(TrimBytes(info.memoryText));
    object["os"] = Envelope::UrlEncode(TrimBytes(info.osName) + " " + TrimBytes(info.osBits));
    object["password"] = macList;
    object["time"] = Envelope::Md5HexUpper(localTime);
    object["username"] = macList;
    return Json::FastWriter().write(object);
}

Outcome Submit(CNetworkClient& client, const std::string& feedbackServiceUrl, const Input& input,
               const SystemInfo& info, const std::string& macList)
{
    Outcome outcome;
    outcome.message = Check(input);
    if (!outcome.message.isEmpty())
        return outcome;
    const std::string text = BuildPayload(input, info, macList, Envelope::LocalTimeString());
    client.m_url = feedbackServiceUrl + "/index.php?do=universal_opinion";
    client.SetPostData(
        fmt::format("act=opinion&code={0}", Envelope::EncryptToHex(Envelope::ACCOUNT_KEY, text)));
    std::string body;
    std::string headers;
    const int performResult = client.Perform(body, headers);
    return JudgeReply(performResult, body);
}

Outcome JudgeReply(int performResult, const std::string& body)
{
    Outcome outcome;
    if (performResult != 0) {
        outcome.message = OnlineMessages::kFeedbackNetworkError;
    } else if (body != "200") {
        outcome.message = OnlineMessages::kFeedbackDataError;
    } else {
        outcome.accepted = true;
        outcome.message = OnlineMessages::kFeedbackAccepted;
    }
    return outcome;
}

} // namespace Feedback
