#include "StartupSplash.h"

#include "CYButton.h"
#include "ProgramIcon.h"
#include "SkinImage.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPainter>

StartupSplash::StartupSplash()
    : m_skip(new CYButton(kSkipCaption, this))
{
    setWindowIcon(ProgramIcon());
    m_skip->hide();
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
    m_skip->SetImage(SkinImage::PathOf(QStringLiteral("btn_tongyong.png")), 4, false, true);
    m_skip->SetCaptionStyle(Qt::white, false, 14, Qt::white);
    m_skip->MoveTo(kWidth - m_skip->SliceWidth() - 16, kHeight - m_skip->SliceHeight() - 10);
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
    p.drawText(QRect(30, 45, kWidth - 60, 30), Qt::AlignLeft | Qt::AlignVCenter,
               m_status + QString(m_dots, QChar(u'.')));
}

bool StartupSplash::WaitFor(const std::function<bool()>& done, int skipAfterMs)
{
    QEventLoop loop;
    bool skipped = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer offerSkip;
    offerSkip.setSingleShot(true);
    QObject::connect(&offerSkip, &QTimer::timeout, this, [this] {
        // The window may not have shown itself yet when the offer is due.
        m_showTimer.stop();
        show();
        raise();
        m_dotTimer.start();
        m_skip->show();
    });
    const QMetaObject::Connection skip = connect(m_skip, &CYButton::clicked, &loop, [&] {
        skipped = true;
        loop.quit();
    });
    m_showTimer.start();
    if (skipAfterMs >= 0)
        offerSkip.start(skipAfterMs);
    poll.start();
    if (!done())
        loop.exec();
    disconnect(skip);
    m_showTimer.stop();
    m_dotTimer.stop();
    m_skip->hide();
    hide();
    return !skipped;
}

void StartupSplash::keyPressEvent(QKeyEvent* event)
{
    event->accept(); // start-up cannot be broken off half-way; only "跳过" skips a step
}

void StartupSplash::closeEvent(QCloseEvent* event)
{
    event->ignore();
}
