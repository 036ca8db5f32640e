#pragma once

#include "interface_update.h"

#include <QString>

#include <json/value.h>

#include <string>

// The record of one offered update and its download.
class CUpdateEntity : public interface_update {
public:
    // dataRoot: where update.txt is written once the package has arrived.
    explicit CUpdateEntity(QString dataRoot)
        : m_dataRoot(std::move(dataRoot))
    {
    }

    // Fetches the package into savedir and records it in update.txt. Returns the message to
    // show (only when the local file cannot be created), otherwise an empty text; a failed or
    // incomplete download records nothing.
    QString Download(const std::string& url);

    // The download window's worker: fills the record from the reply and downloads. recorded,
    // when given, tells whether the package arrived and update.txt names it.
    static QString RunFromReply(int productId, const Json::Value& reply,
                                const QString& downloadFolder, const QString& dataRoot,
                                bool* recorded = nullptr);

    int appid = 0;
    std::string appname;
    std::string newversion;
    std::string updateurl;
    std::string savedir;   // UTF-8
    bool recorded = false; // set by Download once update.txt names the package

private:
    QString m_dataRoot;
};
