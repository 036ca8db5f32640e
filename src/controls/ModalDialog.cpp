#include "ModalDialog.h"

#include <QDialog>

namespace ModalDialog {

int Run(QDialog& dialog)
{
    dialog.setWindowModality(dialog.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    return dialog.exec();
}

} // namespace ModalDialog
