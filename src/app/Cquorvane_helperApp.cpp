#include "Cquorvane_helperApp.h"

#include "AccountStore.h"
#include "AppMessageBox.h"
#include "Cquorvane_helperDlg.h"
#include "SingleInstance.h"
#include "SkinImage.h"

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

    Cquorvane_helperDlg window(m_templates, m_paths);
    window.ShowMaximised();
    window.exec();
    return 0;
}
