#include "AppMessageBox.h"

#include <QCoreApplication>

namespace AppMessageBox {

QString ApplicationTitle()
{
    return QCoreApplication::applicationName();
}

QMessageBox::StandardButton Show(QWidget* owner, const QString& text, const QString& title,
                                 QMessageBox::StandardButtons buttons, QMessageBox::Icon icon)
{
    QMessageBox box(icon, title.isEmpty() ? ApplicationTitle() : title, text, buttons, owner);
    if (buttons.testFlag(QMessageBox::Yes))
        box.setDefaultButton(QMessageBox::Yes);
    return QMessageBox::StandardButton(box.exec());
}

bool Ask(QWidget* owner, const QString& text, const QString& title)
{
    return Show(owner, text, title, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) ==
           QMessageBox::Yes;
}

} // namespace AppMessageBox
