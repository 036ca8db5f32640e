#include "WorkerReply.h"

void WorkerReply::Close()
{
    std::lock_guard guard(m_mutex);
    m_receiver = nullptr;
}
