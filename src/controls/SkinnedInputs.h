#pragma once

#include <QString>

class QLabel;
class QLineEdit;

// The look of the plain input controls on the skinned windows: the light grey frame of the
// hint edit, white ground and the windows' 宋体, so they sit with the image-drawn parts.
namespace SkinnedInputs {

// Style sheet of a framed box of the given widget class ("QLineEdit", "QComboBox").
QString FrameStyleSheet(const QString& widgetClass);

void Style(QLineEdit* edit);
// A static text on the white window surface.
void Style(QLabel* label, int pixelHeight = 13);

} // namespace SkinnedInputs
