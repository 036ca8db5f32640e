#include "CSystemTray.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>
#include <QWidget>

CSystemTray::CSystemTray()
{
    // The desktop's icon host only takes icons made while it runs: one that starts after the
    // program (a panel at login) gets the icon made again.
    m_waitForArea.setInterval(1000);
    connect(&m_waitForArea, &QTimer::timeout, this, [this] {
        if (!m_icon || !QSystemTrayIcon::isSystemTrayAvailable())
            return;
        m_waitForArea.stop();
        CreateIcon();
    });
}

CSystemTray::~CSystemTray()
{
    RemoveIcon();
}

bool CSystemTray::AddIcon(QWidget* owner, int message, const QString& tip, const QIcon& icon,
                          int iconId)
{
    if (!owner || m_icon)
        return false;
    m_owner = owner;
    m_message = message;
    m_iconId = iconId;
    m_tip = tip.left(kMaxTip);
    m_image = icon;
    CreateIcon();
    if (!IsAdded())
        m_waitForArea.start();
    return IsAdded();
}

void CSystemTray::CreateIcon()
{
    m_icon = std::make_unique<QSystemTrayIcon>(m_image);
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
}

bool CSystemTray::IsAdded() const
{
    return m_icon && QSystemTrayIcon::isSystemTrayAvailable();
}

bool CSystemTray::SetIcon(const QIcon& icon)
{
    if (!m_icon)
        return false;
    m_image = icon;
    m_icon->setIcon(icon);
    return true;
}

void CSystemTray::RemoveIcon()
{
    m_waitForArea.stop();
    if (m_icon) {
        m_icon->hide();
        m_icon.reset();
    }
}
