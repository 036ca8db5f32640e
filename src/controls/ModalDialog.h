#pragma once

class QDialog;

// How the program's dialogs run: modal to their owner window only, so that the program's other
// windows (the notification-area icon above all) go on taking input meanwhile. A dialog without
// an owner is modal to the whole program.
namespace ModalDialog {

// Shows the dialog and returns its result once it has ended.
int Run(QDialog& dialog);

} // namespace ModalDialog
