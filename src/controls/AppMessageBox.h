#pragma once

#include <QMessageBox>
#include <QString>

// The program's message boxes: modal, owned by a window, with the fixed texts of the windows.
// A box without a title of its own carries the application title, the executable's name.
namespace AppMessageBox {

QString ApplicationTitle();

QMessageBox::StandardButton Show(QWidget* owner, const QString& text, const QString& title = {},
                                 QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                 QMessageBox::Icon icon = QMessageBox::NoIcon);

// A Yes/No question with the question icon; true for Yes.
bool Ask(QWidget* owner, const QString& text, const QString& title = {});

} // namespace AppMessageBox
