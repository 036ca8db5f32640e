#include "Cquorvane_helperApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    Cquorvane_helperApp app;
    return app.Run();
}
