#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <mutex>
#include <utility>

// Hands a worker thread's result to an object of the user-interface thread that may be gone by
// then. The receiver closes the channel in its destructor; a result posted after that is
// dropped, and one posted before is dropped by Qt together with the receiver's pending events.
// Share it between receiver and worker with a std::shared_ptr.
class WorkerReply {
public:
    explicit WorkerReply(QObject* receiver)
        : m_receiver(receiver)
    {
    }

    // The receiver's destructor calls this, on the receiver's thread.
    void Close();

    // Worker side: runs call on the receiver's thread, unless the receiver is gone.
    template <typename Call> void Post(Call&& call)
    {
        // Held while posting, so the receiver cannot be destroyed half-way through.
        std::lock_guard guard(m_mutex);
        if (m_receiver)
            QMetaObject::invokeMethod(m_receiver.data(), std::forward<Call>(call),
                                      Qt::QueuedConnection);
    }

private:
    std::mutex m_mutex;
    QPointer<QObject> m_receiver;
};
