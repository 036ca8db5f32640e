#include "SkinnedInputs.h"

#include "UiFont.h"
#include "xedit.h"

#include <QLabel>
#include <QLineEdit>

namespace SkinnedInputs {

QString FrameStyleSheet(const QString& widgetClass)
{
    const QColor f = xedit::kFrameColour;
    return QStringLiteral("%1 { border: 1px solid rgb(%2,%3,%4); background: white; color: black;"
                          " padding: 0px 4px; }"
                          "%1:focus { border-color: rgb(76,111,160); }")
        .arg(widgetClass)
        .arg(f.red())
        .arg(f.green())
        .arg(f.blue());
}

void Style(QLineEdit* edit)
{
    edit->setFont(UiFont::Make(UiFont::Face::SongTi, 13));
    edit->setStyleSheet(FrameStyleSheet(QStringLiteral("QLineEdit")) +
                        QStringLiteral("QLineEdit:disabled { color: rgb(160,160,160); "
                                       "background: rgb(246,246,246); }"));
}

void Style(QLabel* label, int pixelHeight)
{
    label->setFont(UiFont::Make(UiFont::Face::SongTi, pixelHeight));
    label->setStyleSheet(QStringLiteral("QLabel { color: black; background: transparent; }"));
}

} // namespace SkinnedInputs
