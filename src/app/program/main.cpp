#include "Cquorvane_helperApp.h"

#include "ToolkitSetup.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    ToolkitSetup::Apply(qtApp);
    // The title of the message boxes is the executable's name, also when a link of another name
    // started it (the installed command qrvn-assistant).
    QCoreApplication::setApplicationName(
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    // Lets the desktop match the windows with the installed launcher.
    QGuiApplication::setDesktopFileName(QStringLiteral("qrvn-assistant"));
    Cquorvane_helperApp app;
    return app.Run();
}
