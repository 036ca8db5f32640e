#pragma once

#include <QEvent>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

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

// One icon in the desktop's notification area. Where the desktop has none, AddIcon reports it and
// the program goes on without it; the icon still appears if a notification area starts later (a
// panel that comes up after the program at login).
class CSystemTray : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxTip = 127;

    CSystemTray();
    ~CSystemTray() override;

    // Registers the icon; its mouse events reach owner as TrayNotifyEvents of type message.
    // True when a notification area shows it now.
    bool AddIcon(QWidget* owner, int message, const QString& tip, const QIcon& icon, int iconId);
    // False when no icon was added.
    bool SetIcon(const QIcon& icon);
    void RemoveIcon();
    // True while a notification area shows the icon, so that a hidden window can come back.
    bool IsAdded() const;
    QString Tip() const { return m_tip; }

private:
    void CreateIcon();

    std::unique_ptr<QSystemTrayIcon> m_icon;
    QIcon m_image;
    QTimer m_waitForArea;
    QPointer<QWidget> m_owner;
    QString m_tip;
    int m_message = 0;
    int m_iconId = 0;
};
