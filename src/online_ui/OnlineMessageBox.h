#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The modal message boxes of the online windows: OK button, the application title (the
// executable's name without extension).
namespace OnlineMessageBox {

QString ApplicationTitle();

void Show(QWidget* parent, const QString& text, QMessageBox::Icon icon = QMessageBox::Warning);

} // namespace OnlineMessageBox
