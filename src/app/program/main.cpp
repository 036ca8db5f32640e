#include "Cquorvane_helperApp.h"

#include "ToolkitSetup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    ToolkitSetup::Apply(qtApp);
    Cquorvane_helperApp app;
    return app.Run();
}
