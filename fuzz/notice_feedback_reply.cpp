// The start report's reply (an enciphered text whose first member is the start id) and the
// feedback reply (only "200" is an acceptance), on any bytes.
#include "FuzzSupport.h"

#include "Envelope.h"
#include "Feedback.h"
#include "OnlineMessages.h"
#include "UsageNotice.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // As the reply body, and as the deciphered text of a well-enciphered reply.
    for (const std::string& id :
         {UsageNotice::StartIdFromReply(bytes),
          UsageNotice::StartIdFromReply(Envelope::EncryptToHex(Envelope::NOTICE_KEY, bytes))}) {
        FUZZ_CHECK(id.find('"') == std::string::npos);
        FUZZ_CHECK(id.size() <= bytes.size());
    }
    const std::string id = UsageNotice::ReadStartId(bytes);
    if (bytes.find(':') == std::string::npos)
        FUZZ_CHECK(id.empty());

    const Feedback::Outcome accepted = Feedback::JudgeReply(0, bytes);
    FUZZ_CHECK(accepted.accepted == (bytes == "200"));
    FUZZ_CHECK(accepted.message == (accepted.accepted ? OnlineMessages::kFeedbackAccepted
                                                      : OnlineMessages::kFeedbackDataError));
    const Feedback::Outcome broken = Feedback::JudgeReply(28, bytes);
    FUZZ_CHECK(!broken.accepted && broken.message == OnlineMessages::kFeedbackNetworkError);
    return 0;
}
