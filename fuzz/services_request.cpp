// The reference services' request handling: whatever reaches their port as a query string and a
// form body, for each route. Every request gets an answer of its own kind, a feedback row is
// stored exactly when the answer says so, and nothing else changes.
//
// Input: the first byte picks the route, the rest up to the first line feed is the query string,
// what follows it the body.
#include "FuzzSupport.h"

#include "Database.h"
#include "MakerServices.h"
#include "ServicesStore.h"
#include "Statement.h"

#include <httplib.h>

#include <string>

namespace {

struct Services {
    Services()
    {
        std::string error;
        FUZZ_CHECK(
            store.Open((Fuzz::Scratch() + QStringLiteral("/services")).toStdString(), error));
        FUZZ_CHECK(store.AddAccount("demo", "demo123"));
    }
    // The feedback rows ever stored (the id sequence, so that counting never slows down).
    long long FeedbackCount()
    {
        Database db;
        FUZZ_CHECK(
            db.Open((Fuzz::Scratch() + QStringLiteral("/services/services.db")).toStdString()));
        Statement query(db, "SELECT seq FROM sqlite_sequence WHERE name='feedback'");
        return query.NextRow() ? query.ColumnInt(0) : 0;
    }
    ServicesStore store;
    MakerServices routes{store, "http://127.0.0.1:18080"};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Services services;
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t lf = rest.find('\n');
    httplib::Request req;
    httplib::detail::parse_query_text(rest.substr(0, lf), req.params);
    req.body = lf == std::string::npos ? std::string() : rest.substr(lf + 1);
    httplib::Response res;

    const long long before = services.FeedbackCount();
    switch (data[0] % 5) {
    case 0:
        services.routes.SignIn(req, res);
        FUZZ_CHECK(res.status == -1 || res.status == 400);
        FUZZ_CHECK(res.status == 400 || res.body == "404" ||
                   res.body.find_first_not_of("0123456789ABCDEF") == std::string::npos);
        break;
    case 1:
        services.routes.Notice(req, res);
        FUZZ_CHECK(res.status == -1 || res.status == 400);
        break;
    case 2:
        services.routes.Feedback(req, res);
        FUZZ_CHECK((res.status == -1 && res.body == "200") || res.status == 400);
        break;
    case 3:
        services.routes.UpdateDecision(req, res);
        FUZZ_CHECK(res.status == -1 && res.body == "{\"status\":\"0\"}\n");
        break;
    default:
        MakerServices::SitePage(req, res);
        FUZZ_CHECK(res.status == -1 && res.body.starts_with("<!DOCTYPE html>"));
        break;
    }
    FUZZ_CHECK(services.FeedbackCount() == before + (data[0] % 5 == 2 && res.body == "200"));
    return 0;
}
