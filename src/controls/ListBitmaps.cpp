#include "ListBitmaps.h"

#include <QString>

namespace ListBitmaps {

QImage Load(int id)
{
    QImage img(QStringLiteral(":/bitmaps/%1.png").arg(id));
    if (img.isNull())
        return img;
    img = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0x00ffffffu) == 0x00ff0000u)
                line[x] = 0;
    }
    return img;
}

} // namespace ListBitmaps
