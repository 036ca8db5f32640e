#pragma once

#include <string>

class CNetworkClient;

// The start and end reports of each use of the program to the account service.
namespace UsageNotice {

// The start reply's id: from two characters past the first ':' up to the next '"' or the end.
std::string ReadStartId(const std::string& decryptedReply);

// The start id of an enciphered start reply as it came from the service.
std::string StartIdFromReply(const std::string& body);

// Sends the start report with the application's client; returns the start id ("" on failure).
std::string SendStartNotification(CNetworkClient& client, const std::string& accountServiceUrl,
                                  const std::string& macList, const std::string& version);
// Sends the end report for startId; the reply is not read.
void SendExitNotification(CNetworkClient& client, const std::string& accountServiceUrl,
                          const std::string& macList, const std::string& startId);

} // namespace UsageNotice
