#pragma once

#include "InstallKind.h"
#include "interface_update.h"

#include <QString>

#include <json/value.h>

#include <string>

// The record of one offered update and its download.
class CUpdateEntity : public interface_update {
public:
    // dataRoot: where update.txt is written once the package has arrived, for a copy whose
    // kind takes its updates through Update.
    CUpdateEntity(QString dataRoot, InstallKind kind)
        : m_dataRoot(std::move(dataRoot))
        , m_kind(kind)
    {
    }

    // Fetches the package into savedir and, for a copy that uses the updater, records it in
    // update.txt. Returns the message to show (only when the local file cannot be created),
    // otherwise an empty text; a failed or incomplete download records nothing.
    QString Download(const std::string& url);

    // What the download window's worker learns.
    struct Outcome {
        QString message;       // to show; see Download
        QString packagePath;   // the package once it arrived whole, else empty
        bool recorded = false; // update.txt names it for the updater
    };
    // The download window's worker: fills the record from the reply and downloads.
    static Outcome RunFromReply(int productId, const Json::Value& reply,
                                const QString& downloadFolder, const QString& dataRoot,
                                InstallKind kind);

    int appid = 0;
    std::string appname;
    std::string newversion;
    std::string updateurl;
    std::string savedir;     // UTF-8
    std::string packagePath; // UTF-8; set by Download once the package arrived whole
    bool recorded = false;   // set by Download once update.txt names the package

private:
    QString m_dataRoot;
    InstallKind m_kind;
};
