#pragma once

#include <QImage>

// Bitmaps built into the program: 139 ticked box, 140 empty box, 149 header strip. Pure red
// marks transparent pixels, as the boxes are drawn with red as their key colour.
namespace ListBitmaps {

constexpr int kTickedBox = 139;
constexpr int kEmptyBox = 140;
constexpr int kHeaderStrip = 149;

QImage Load(int id);

} // namespace ListBitmaps
