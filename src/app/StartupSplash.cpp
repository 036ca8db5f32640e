#include "StartupSplash.h"

#include "ProgramIcon.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPainter>

StartupSplash::StartupSplash()
{
    setWindowIcon(ProgramIcon());
    m_dotTimer.setInterval(400);
    connect(&m_dotTimer, &QTimer::timeout, this, [this] {
        m_dots = (m_dots + 1) % 4;
        update();
    });
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(kShowDelayMs);
    connect(&m_showTimer, &QTimer::timeout, this, [this] {
        show();
        raise();
        m_dotTimer.start();
    });
    InitSkin(false, false);
}

void StartupSplash::LoadSkinImages()
{
    SetTitleAndSize(QStringLiteral("Quorvane"), kWidth, kHeight);
}

void StartupSplash::SetStatus(const QString& text)
{
    m_status = text;
    m_dots = 0;
    update();
}

void StartupSplash::PaintContent(QPainter& p)
{
    p.setFont(m_labelFont);
    p.setPen(Qt::black);
    p.drawText(QRect(30, 55, kWidth - 60, 30), Qt::AlignLeft | Qt::AlignVCenter,
               m_status + QString(m_dots, QChar(u'.')));
}

void StartupSplash::WaitFor(const std::function<bool()>& done)
{
    m_showTimer.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start();
    if (!done())
        loop.exec();
    m_showTimer.stop();
    m_dotTimer.stop();
    hide();
}

void StartupSplash::keyPressEvent(QKeyEvent* event)
{
    event->accept(); // start-up cannot be broken off half-way
}

void StartupSplash::closeEvent(QCloseEvent* event)
{
    event->ignore();
}
