#pragma once

#include <QEvent>

// A menu command delivered to the owner window (the WM_COMMAND of a popup menu). Sent
// synchronously, so the owner has handled it before the menu call returns.
class CCommandEvent : public QEvent {
public:
    static constexpr int kType = QEvent::User + 0x111;

    explicit CCommandEvent(int commandId)
        : QEvent(static_cast<QEvent::Type>(kType))
        , m_commandId(commandId)
    {
    }

    int CommandId() const { return m_commandId; }

private:
    int m_commandId;
};
