#include "AppMessageBox.h"

#include "ModalDialog.h"

#include <QCoreApplication>

namespace AppMessageBox {

QString ApplicationTitle()
{
    return QCoreApplication::applicationName();
}

QMessageBox::StandardButton Show(QWidget* owner, const QString& text, const QString& title,
                                 QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                 QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title.isEmpty() ? ApplicationTitle() : title, text, buttons, owner);
    if (defaultButton == QMessageBox::NoButton && buttons.testFlag(QMessageBox::Yes))
        defaultButton = QMessageBox::Yes;
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(ModalDialog::Run(box));
}

bool Ask(QWidget* owner, const QString& text, const QString& title,
         QMessageBox::StandardButton defaultButton)
{
    return Show(owner, text, title, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                defaultButton) == QMessageBox::Yes;
}

} // namespace AppMessageBox
