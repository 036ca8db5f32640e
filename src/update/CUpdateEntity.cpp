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
    if (download.Download(updateurl, savedir, localPath, message))
        recorded = UpdateHandOver::WriteUpdateRecord(m_dataRoot, localPath);
    return message;
}

QString CUpdateEntity::RunFromReply(int productId, const Json::Value& reply,
                                    const QString& downloadFolder, const QString& dataRoot,
                                    bool* recorded)
{
    CUpdateEntity entity(dataRoot);
    entity.appid = productId;
    entity.appname = ReadString(reply, "appname");
    entity.newversion = ReadString(reply, "newversion");
    entity.savedir = downloadFolder.toUtf8().toStdString();
    const QString message = entity.Download(ReadString(reply, "updateurl"));
    if (recorded)
        *recorded = entity.recorded;
    return message;
}
