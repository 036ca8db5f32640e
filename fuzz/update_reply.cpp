// The update-check reply over plain HTTP at every start, and the package address an offered update
// carries: any body is no update, a forced update or an offer, and an offer's address either
// splits into a request within the download's buffers or is refused.
#include "FuzzSupport.h"

#include "CHttpDownFile.h"
#include "UpdateCheck.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    using Outcome = UpdateCheck::Result::Outcome;
    FUZZ_CHECK(UpdateCheck::Evaluate(7, body).outcome == Outcome::NoUpdate);
    const UpdateCheck::Result result = UpdateCheck::Evaluate(0, body);
    if (result.outcome != Outcome::NoUpdate)
        FUZZ_CHECK(body.find("status") != std::string::npos && body != "404");
    if (result.outcome != Outcome::Offered)
        return 0;

    FUZZ_CHECK(result.reply.isObject());
    const Json::Value& url = result.reply["updateurl"];
    if (!url.isString())
        return 0;
    const auto address = CHttpDownFile::SplitAddress(url.asString());
    if (!address)
        return 0;
    FUZZ_CHECK(!address->host.empty() && address->port > 0);
    FUZZ_CHECK(address->path.starts_with('/'));
    FUZZ_CHECK(!address->fileName.empty() && address->fileName.find('/') == std::string::npos);
    const std::string request = CHttpDownFile::BuildRequest(*address);
    FUZZ_CHECK(request.size() <= 10240);
    return 0;
}
