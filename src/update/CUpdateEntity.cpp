#include "CUpdateEntity.h"

#include "CHttpDownFile.h"
#include "UpdateHandOver.h"

#include <QDir>

namespace {

std::string ReadString(const Json::Value& reply, const char* name)
{
    const Json::Value& value = reply[name];
    return value.isString() || value.isBool() || value.isNumeric() ? value.asString()
                                                                   : std::string();
}

} // namespace

QString CUpdateEntity::Download(const std::string& url)
{
    if (url.empty())
        return {};
    updateurl = url;
    QDir().mkpath(QString::fromUtf8(savedir.data(), static_cast<qsizetype>(savedir.size())));
    CHttpDownFile download;
    std::string localPath;
    QString message;
    if (!download.Download(updateurl, savedir, localPath, message))
        return message;
    packagePath = localPath;
    if (m_kind.UsesUpdater())
        recorded = UpdateHandOver::WriteUpdateRecord(m_dataRoot, localPath);
    return message;
}

CUpdateEntity::Outcome CUpdateEntity::RunFromReply(int productId, const Json::Value& reply,
                                                   const QString& downloadFolder,
                                                   const QString& dataRoot, InstallKind kind)
{
    CUpdateEntity entity(dataRoot, kind);
    entity.appid = productId;
    entity.appname = ReadString(reply, "appname");
    entity.newversion = ReadString(reply, "newversion");
    entity.savedir = downloadFolder.toUtf8().toStdString();
    Outcome outcome;
    outcome.message = entity.Download(ReadString(reply, "updateurl"));
    outcome.packagePath = QString::fromStdString(entity.packagePath);
    outcome.recorded = entity.recorded;
    return outcome;
}
