#include "CmvkUpdateDlg.h"

#include "ProgramIcon.h"
#include "UiFont.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

CmvkUpdateDlg::CmvkUpdateDlg(Settings settings, QWidget* parent)
    : CYUiEntity(parent)
    , m_settings(std::move(settings))
    , m_installer(m_settings.paths, UpdateLog(m_settings.logFolder), m_ops)
{
    setWindowIcon(ProgramIcon());
    m_text = new QLabel(QStringLiteral("Morvik正在升级，请稍候......"), this);
    m_text->setObjectName(QStringLiteral("text%1").arg(TextControlId));
    SetControlId(m_text, TextControlId);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setFont(UiFont::Make(UiFont::Face::SongTi, 14));
    m_text->setStyleSheet(QStringLiteral("QLabel { color: black; background: transparent; }"));
    InitSkin(false, false);
}

void CmvkUpdateDlg::LoadSkinImages()
{
    SetTitleAndSize(kTitle, kWidth, kHeight);
    const int band = m_captionBand.isNull() ? kCaptionDragHeight : m_captionBand.height();
    MoveChild(TextControlId, 1, band, kWidth - 2, kHeight - band - 1);
}

void CmvkUpdateDlg::showEvent(QShowEvent* event)
{
    CYUiEntity::showEvent(event);
    if (m_begun)
        return;
    m_begun = true;
    // Start once the window has been painted, so the text is there during the wait.
    QTimer::singleShot(0, this, &CmvkUpdateDlg::Begin);
}

void CmvkUpdateDlg::Begin()
{
    m_installer.LogFolders();
    m_installer.RemoveLeftovers();
    // Waited on a timer rather than asleep, so the window keeps its picture meanwhile.
    QTimer::singleShot(m_settings.startWait, this, &CmvkUpdateDlg::CheckMainProgram);
}

void CmvkUpdateDlg::CheckMainProgram()
{
    if (!m_endWaited.isValid())
        m_endWaited.start();
    if (m_installer.MainProgramRunning()) {
        if (m_endWaited.elapsed() >= m_settings.endWait.count())
            RefuseWhileRunning();
        else
            QTimer::singleShot(kEndPollMs, this, &CmvkUpdateDlg::CheckMainProgram);
        return;
    }

    m_text->hide();
    hide();
    QTimer::singleShot(1, this, &CmvkUpdateDlg::OnWorkTimer);
}

void CmvkUpdateDlg::RefuseWhileRunning()
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Update"),
                    QStringLiteral("系统需要升级，请先关闭正在运行的Quorvane程序!"),
                    QMessageBox::Ok, this);
    box.exec();
    emit WorkEnded();
}

void CmvkUpdateDlg::OnWorkTimer()
{
    QThread::msleep(static_cast<unsigned long>(m_settings.workWait.count()));
    m_installer.InstallAndRestart();
    emit WorkEnded();
}

void CmvkUpdateDlg::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("关于 mvkUpdate(&A)..."), this, &CmvkUpdateDlg::ShowAbout);
    menu.exec(event->globalPos());
}

void CmvkUpdateDlg::ShowAbout()
{
    QMessageBox::about(this, QStringLiteral("关于 mvkUpdate"), QStringLiteral("mvkUpdate，1.0 版"));
}
