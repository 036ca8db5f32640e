#pragma once

#include "ServicesStore.h"

#include <string>

namespace httplib {
class Server;
}

// Routes of the account, feedback and download services and the two web sites' pages.
class MakerServices {
public:
    // baseUrl: how clients reach this server ("http://127.0.0.1:18080"), for package addresses.
    MakerServices(ServicesStore& store, std::string baseUrl);
    void Register(httplib::Server& server);

private:
    ServicesStore& m_store;
    std::string m_baseUrl;
};

// Numeric comparison of dotted versions ("1.0.10.0" > "1.0.9.0"); false when either is not one.
bool ParseVersion(const std::string& text, std::vector<long>& parts);
int CompareVersions(const std::vector<long>& a, const std::vector<long>& b);
