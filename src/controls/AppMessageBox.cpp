#include "AppMessageBox.h"

#include "ModalDialog.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QShortcut>

namespace AppMessageBox {

QString ApplicationTitle()
{
    return QCoreApplication::applicationName();
}

QString CopiedText(const QMessageBox& box)
{
    const QString rule = QStringLiteral("---------------------------\n");
    QStringList buttons;
    for (QAbstractButton* button : box.buttons())
        buttons.append(button->text().remove(u'&'));
    return rule + box.windowTitle() + u'\n' + rule + box.text() + u'\n' + rule +
           buttons.join(QStringLiteral("   ")) + u'\n' + rule;
}

QMessageBox::StandardButton Show(QWidget* owner, const QString& text, const QString& title,
                                 QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                 QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title.isEmpty() ? ApplicationTitle() : title, text, buttons, owner);
    // Ctrl+C copies what the box says, so that a message can be passed on as it stands.
    QObject::connect(new QShortcut(QKeySequence::Copy, &box), &QShortcut::activated, &box,
                     [&box] { QGuiApplication::clipboard()->setText(CopiedText(box)); });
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
