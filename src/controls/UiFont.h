#pragma once

#include <QFont>

// Font construction for the skinned controls. The Windows family names are asked for first;
// on systems without them the CJK families of the platform take over, so Chinese text never
// falls back to boxes.
namespace UiFont {

enum class Face { SongTi, YaHei, Arial };

QFont Make(Face face, int pixelHeight, int weight = 400, bool underline = false);

// A font whose line (ascent + descent) is at most lineHeight pixels, as the cell of a Windows
// font of that height is. The fallback families draw a taller line than the Windows faces at the
// same size, which would not fit boxes made for them.
QFont MakeForLineHeight(Face face, int lineHeight, int weight = 400);

// Maps Windows-style weights (100 … 900) to Qt's font weights.
QFont::Weight WeightOf(int windowsWeight);

} // namespace UiFont
