#include "CSystemTray.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>
#include <QWidget>

CSystemTray::CSystemTray() = default;

CSystemTray::~CSystemTray()
{
    RemoveIcon();
}

bool CSystemTray::AddIcon(QWidget* owner, int message, const QString& tip, const QIcon& icon,
                          int iconId)
{
    if (!owner || m_icon || !QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    m_owner = owner;
    m_message = message;
    m_iconId = iconId;
    m_tip = tip.left(kMaxTip);
    m_icon = std::make_unique<QSystemTrayIcon>(icon);
    m_icon->setToolTip(m_tip);
    connect(m_icon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                int mouse = 0;
                if (reason == QSystemTrayIcon::Trigger)
                    mouse = TrayNotifyEvent::kLeftButtonDown;
                else if (reason == QSystemTrayIcon::Context)
                    mouse = TrayNotifyEvent::kRightButtonUp;
                if (mouse != 0 && m_owner)
                    QCoreApplication::postEvent(m_owner,
                                                new TrayNotifyEvent(m_message, m_iconId, mouse));
            });
    m_icon->show();
    return true;
}

bool CSystemTray::SetIcon(const QIcon& icon)
{
    if (!m_icon)
        return false;
    m_icon->setIcon(icon);
    return true;
}

void CSystemTray::RemoveIcon()
{
    if (m_icon) {
        m_icon->hide();
        m_icon.reset();
    }
}
