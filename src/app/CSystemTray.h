#pragma once

#include <QEvent>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QSystemTrayIcon;
class QWidget;

// The event a tray icon sends its owner: which icon, and the mouse message (513 for a left
// button down, 517 for a right button up, as on the desktop this program was first made for).
class TrayNotifyEvent : public QEvent {
public:
    static constexpr int kLeftButtonDown = 513;
    static constexpr int kRightButtonUp = 517;

    TrayNotifyEvent(int message, int iconId, int mouseMessage)
        : QEvent(static_cast<QEvent::Type>(message))
        , m_iconId(iconId)
        , m_mouseMessage(mouseMessage)
    {
    }
    int IconId() const { return m_iconId; }
    int MouseMessage() const { return m_mouseMessage; }

private:
    int m_iconId;
    int m_mouseMessage;
};

// One icon in the desktop's notification area. Where the desktop has none, AddIcon fails and the
// program goes on without it.
class CSystemTray : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxTip = 127;

    CSystemTray();
    ~CSystemTray() override;

    // Registers the icon; its mouse events reach owner as TrayNotifyEvents of type message.
    bool AddIcon(QWidget* owner, int message, const QString& tip, const QIcon& icon, int iconId);
    // False when no icon is added.
    bool SetIcon(const QIcon& icon);
    void RemoveIcon();
    bool IsAdded() const { return m_icon != nullptr; }
    QString Tip() const { return m_tip; }

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QPointer<QWidget> m_owner;
    QString m_tip;
    int m_message = 0;
    int m_iconId = 0;
};
