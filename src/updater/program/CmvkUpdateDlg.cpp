#include "CmvkUpdateDlg.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

CmvkUpdateDlg::CmvkUpdateDlg(Settings settings, QWidget* parent)
    : QDialog(parent)
    , m_settings(std::move(settings))
    , m_installer(m_settings.paths, UpdateLog(m_settings.logFolder), m_ops)
{
    setWindowTitle(QStringLiteral("Update"));
    setFixedSize(272, 68);
    m_text = new QLabel(QStringLiteral("Morvik正在升级，请稍候......"), this);
    m_text->setObjectName(QStringLiteral("text%1").arg(TextControlId));
    m_text->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
}

void CmvkUpdateDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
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
    QThread::msleep(static_cast<unsigned long>(m_settings.startWait.count()));

    if (m_installer.MainProgramRunning()) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Update"),
                        QStringLiteral("系统需要升级，请先关闭正在运行的Quorvane程序!"),
                        QMessageBox::Ok, this);
        box.exec();
        emit WorkEnded();
        return;
    }

    m_text->hide();
    hide();
    QTimer::singleShot(1, this, &CmvkUpdateDlg::OnWorkTimer);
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
