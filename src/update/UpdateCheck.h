#pragma once

#include "InstallKind.h"

#include <QString>

#include <json/value.h>

#include <atomic>
#include <string>
#include <string_view>

// The update question asked at every start, and the judgement of the download service's reply.
namespace UpdateCheck {

struct Result {
    enum class Outcome {
        NoUpdate, // start-up goes on
        Forced,   // show ForcedUpdateMessage, open the maker's site, end the program
        Offered,  // run the download window with reply
    };
    Outcome outcome = Outcome::NoUpdate;
    Json::Value reply; // the parsed reply when an update is offered
};

// Where the marker file lies: "D://mvk.txt" on Windows, mvk.txt in the data root elsewhere.
std::string MarkerFilePath(const QString& dataRoot);
// 0 when the marker file can be opened, else 1.
int CheckFlag(const std::string& markerPath);

// kind adds its parameter, so that an offered update names the package this copy can install.
std::string RequestUrl(const std::string& downloadServiceUrl, int productId,
                       std::string_view version, int checkFlag, const InstallKind& kind);

// The reply rules, in order; performResult is CNetworkClient::Perform's result.
Result Evaluate(int performResult, const std::string& body);

// The start waits on the check: a service that has said nothing at all for this long is taken
// for a failed transfer. An answer under way gets the client's full limit.
inline constexpr long kSilenceSeconds = 5;

// Asks the download service (a GET on the calling thread) and judges the reply. Setting cancel
// from another thread ends the request soon, as a failed transfer.
Result CheckForUpdate(int productId, const std::string& downloadServiceUrl,
                      const std::string& markerPath, const InstallKind& kind = {},
                      const std::atomic<bool>* cancel = nullptr);

QString ForcedUpdateMessage(const QString& makerSiteUrl);

} // namespace UpdateCheck
