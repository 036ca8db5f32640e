#include "SkinnedComboBox.h"

#include "SkinnedInputs.h"
#include "UiFont.h"

#include <QListView>

SkinnedComboBox::SkinnedComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setFont(UiFont::Make(UiFont::Face::SongTi, 13));
    setView(new QListView(this)); // lets the style sheet reach the drop-down rows
    setStyleSheet(
        SkinnedInputs::FrameStyleSheet(QStringLiteral("QComboBox")) +
        QStringLiteral(
            "QComboBox:disabled { color: rgb(160,160,160); background: rgb(246,246,246); }"
            "QComboBox::drop-down { border: none; width: 18px; }"
            "QComboBox::down-arrow { image: url(:/bitmaps/dropdown.png); }"
            "QComboBox QAbstractItemView { border: 1px solid rgb(212,212,212); "
            "selection-background-color: rgb(37,130,200); outline: none; }"));
}
