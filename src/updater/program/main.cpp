#include "CmvkUpdateDlg.h"

#include "ToolkitSetup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ToolkitSetup::Apply(app);
    CmvkUpdateDlg dialog({UpdaterPaths::ForThisProcess()});
    QObject::connect(&dialog, &CmvkUpdateDlg::WorkEnded, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    dialog.show();
    return app.exec();
}
