#include "Cquorvane_helperApp.h"

#include "AccountStore.h"
#include "AppMessageBox.h"
#include "Cquorvane_helperDlg.h"
#include "SingleInstance.h"
#include "SkinImage.h"

#include <QApplication>

int Cquorvane_helperApp::Run()
{
    // Nothing is created or touched before this check.
    SingleInstance instance;
    if (!instance.TryAcquire()) {
        AppMessageBox::Show(nullptr, SingleInstance::kAlreadyRunningMessage);
        return 0;
    }

    m_paths = AppPaths::FromSystem();
    m_paths.CreateFolders();
    AppPaths::Install(m_paths);
    SkinImage::SetFolder(m_paths.skinFolder);
    m_templates.Load(m_paths.configFolder);

    const QString storeMessage = AccountStore::OpenAccountStore(m_paths.dataRoot);
    if (!storeMessage.isEmpty())
        AppMessageBox::Show(nullptr, storeMessage);

    // The window is not run as a modal dialog: a modal dialog's loop ends when it is hidden,
    // and the tray icon hides and shows the window. Its end ends the program instead.
    Cquorvane_helperDlg window(m_templates, m_paths);
    QObject::connect(&window, &QDialog::finished, qApp, &QCoreApplication::quit);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    window.ShowMaximised();
    QCoreApplication::exec();
    return 0;
}
