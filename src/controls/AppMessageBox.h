#pragma once

#include <QMessageBox>
#include <QString>

// The program's message boxes: modal to the window that owns them, with the fixed texts of the
// windows.
// A box without a title of its own carries the application title, the executable's name.
namespace AppMessageBox {

QString ApplicationTitle();

// What Ctrl+C puts on the clipboard from a box: title, text and buttons between rules, as
// message boxes copy themselves on Windows.
QString CopiedText(const QMessageBox& box);

// A notice with the information icon unless another is given. Without a default button a box
// with Yes defaults to Yes.
QMessageBox::StandardButton Show(QWidget* owner, const QString& text, const QString& title = {},
                                 QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                 QMessageBox::Icon icon = QMessageBox::Information,
                                 QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// A Yes/No question with the question icon; true for Yes.
bool Ask(QWidget* owner, const QString& text, const QString& title = {},
         QMessageBox::StandardButton defaultButton = QMessageBox::Yes);

} // namespace AppMessageBox
