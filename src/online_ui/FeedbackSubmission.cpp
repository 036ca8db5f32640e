#include "FeedbackSubmission.h"

#include "CNetworkClient.h"
#include "MachineInfo.h"
#include "WorkerReply.h"

#include <thread>

FeedbackSubmission::FeedbackSubmission(std::string feedbackServiceUrl, QObject* parent)
    : QObject(parent)
    , m_feedbackServiceUrl(std::move(feedbackServiceUrl))
    , m_info(Feedback::SystemInfo::Collect())
    , m_client(std::make_shared<CNetworkClient>())
    , m_reply(std::make_shared<WorkerReply>(this))
{
}

FeedbackSubmission::~FeedbackSubmission()
{
    m_reply->Close();
}

FeedbackSubmission::StartResult FeedbackSubmission::Start(const Feedback::Input& input,
                                                          QString& message)
{
    if (m_busy)
        return StartResult::Busy;
    message = Feedback::Check(input);
    if (!message.isEmpty())
        return StartResult::Refused;
    m_busy = true;
    std::thread([this, reply = m_reply, client = m_client, url = m_feedbackServiceUrl,
                 info = m_info, input] {
        const Feedback::Outcome outcome = Feedback::Submit(
            *client, url, input, info, MachineInfo::GetMacAddressList().toStdString());
        reply->Post([this, outcome] {
            m_busy = false;
            emit finished(outcome.accepted, outcome.message);
        });
    }).detach();
    return StartResult::Started;
}
