#include "OnlineMessageBox.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace OnlineMessageBox {

QString ApplicationTitle()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void Show(QWidget* parent, const QString& text, QMessageBox::Icon icon)
{
    QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace OnlineMessageBox
