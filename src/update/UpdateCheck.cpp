#include "UpdateCheck.h"

#include "CNetworkClient.h"
#include "JsonReply.h"
#include "ProductInfo.h"

#include <QDir>

#include <fmt/format.h>

#include <fstream>
#include <memory>
#include <optional>

namespace UpdateCheck {
namespace {

// A member read as a string: missing or null is "", a boolean "true"/"false". Numbers, arrays
// and objects are outside what the service sends and read as nothing.
std::optional<std::string> MemberText(const Json::Value& reply, const char* name)
{
    const Json::Value& value = reply[name];
    if (value.isNull())
        return std::string();
    if (value.isString() || value.isBool())
        return value.asString();
    return std::nullopt;
}

} // namespace

std::string MarkerFilePath(const QString& dataRoot)
{
#ifdef Q_OS_WIN
    Q_UNUSED(dataRoot);
    return "D://mvk.txt";
#else
    return QDir(dataRoot).filePath(QStringLiteral("mvk.txt")).toStdString();
#endif
}

int CheckFlag(const std::string& markerPath)
{
    std::ifstream marker(markerPath);
    return marker.is_open() ? 0 : 1;
}

std::string RequestUrl(const std::string& downloadServiceUrl, int productId,
                       std::string_view version, int checkFlag, const InstallKind& kind)
{
    return downloadServiceUrl +
           fmt::format("/dl.php?appid={0}&appversion={1}&ischeck={2}", productId, version,
                       checkFlag) +
           kind.RequestParameter();
}

Result Evaluate(int performResult, const std::string& body)
{
    Result result;
    if (performResult != 0 || body == "404" || body.find("status") == std::string::npos)
        return result;
    Json::Value reply;
    if (!JsonReply::Parse(body, reply) || !reply.isObject())
        return result;
    const auto status = MemberText(reply, "status");
    if (!status || *status == "0")
        return result;
    const auto canUpdate = MemberText(reply, "canupdate");
    if (!canUpdate)
        return result;
    if (*canUpdate == "0") {
        result.outcome = Result::Outcome::Forced;
        return result;
    }
    result.outcome = Result::Outcome::Offered;
    result.reply = reply;
    return result;
}

Result CheckForUpdate(int productId, const std::string& downloadServiceUrl,
                      const std::string& markerPath, const InstallKind& kind,
                      const std::atomic<bool>* cancel)
{
    CNetworkClient client;
    client.m_silenceSeconds = kSilenceSeconds;
    client.m_cancel = cancel;
    client.m_url = RequestUrl(downloadServiceUrl, productId, ProductInfo::kVersion,
                              CheckFlag(markerPath), kind);
    std::string body;
    std::string headers;
    const int performResult = client.Perform(body, headers);
    return Evaluate(performResult, body);
}

QString ForcedUpdateMessage(const QString& makerSiteUrl)
{
    return QStringLiteral("您的软件版本过低，为了保证您正常使用软件，请到Morvik官网 ") +
           makerSiteUrl + QStringLiteral(" 下载最新版本！");
}

} // namespace UpdateCheck
