#pragma once

#include "Feedback.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>

class CNetworkClient;
class WorkerReply;

// The feedback window's submission without its widgets: the checks answer at once, the post
// runs on a worker thread with the window's own client, one at a time, so a slow or silent
// service never freezes the window.
class FeedbackSubmission : public QObject {
    Q_OBJECT
public:
    enum class StartResult {
        Started,
        Refused, // a check failed; the message says which
        Busy,    // a submission is under way: nothing happens
    };

    // The machine description is taken now, when the window opens.
    explicit FeedbackSubmission(std::string feedbackServiceUrl, QObject* parent = nullptr);
    ~FeedbackSubmission() override;

    bool IsBusy() const { return m_busy; }
    const Feedback::SystemInfo& MachineDescription() const { return m_info; }

    StartResult Start(const Feedback::Input& input, QString& message);

signals:
    // The service's answer: accepted, or the message of the failure.
    void finished(bool accepted, const QString& message);

private:
    std::string m_feedbackServiceUrl;
    Feedback::SystemInfo m_info;
    // Shared with the worker, which may outlive the window.
    std::shared_ptr<CNetworkClient> m_client;
    bool m_busy = false;
    std::shared_ptr<WorkerReply> m_reply;
};
