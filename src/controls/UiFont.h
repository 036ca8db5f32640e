#pragma once

#include <QFont>

// Font construction for the skinned controls. The Windows family names are asked for first;
// on systems without them the CJK families of the platform take over, so Chinese text never
// falls back to boxes.
namespace UiFont {

enum class Face { SongTi, YaHei, Arial };

QFont Make(Face face, int pixelHeight, int weight = 400, bool underline = false);

// Maps Windows-style weights (100 … 900) to Qt's font weights.
QFont::Weight WeightOf(int windowsWeight);

} // namespace UiFont
