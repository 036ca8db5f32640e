#pragma once

#include "ServicesStore.h"

#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// Routes of the account, feedback and download services and the two web sites' pages.
class MakerServices {
public:
    // baseUrl: how clients reach this server ("http://127.0.0.1:18080"), for package addresses.
    MakerServices(ServicesStore& store, std::string baseUrl);
    void Register(httplib::Server& server);

    // The largest request body taken: a long feedback text, enciphered, is a few hundred KiB.
    static constexpr size_t kMaxPayloadBytes = 1 << 20;

    // The routes' handlers, callable without a server (tests and fuzzing feed them requests).
    void SignIn(const httplib::Request& req, httplib::Response& res);          // POST /clientlogin/
    void Notice(const httplib::Request& req, httplib::Response& res);          // GET /clientlogin/
    void Feedback(const httplib::Request& req, httplib::Response& res);        // POST /index.php
    static void SitePage(const httplib::Request& req, httplib::Response& res); // GET /index.php
    void UpdateDecision(const httplib::Request& req, httplib::Response& res);  // GET /dl.php
    void Package(const httplib::Request& req, httplib::Response& res);         // GET /packages/F

private:
    ServicesStore& m_store;
    std::string m_baseUrl;
};

// Numeric comparison of dotted versions ("1.0.10.0" > "1.0.9.0"); false when either is not one.
bool ParseVersion(const std::string& text, std::vector<long>& parts);
int CompareVersions(const std::vector<long>& a, const std::vector<long>& b);
