#include "UiFont.h"

#include <QFontMetrics>
#include <QStringList>

#include <algorithm>

namespace UiFont {

QFont::Weight WeightOf(int w)
{
    if (w <= 100)
        return QFont::Thin;
    if (w <= 200)
        return QFont::ExtraLight;
    if (w <= 300)
        return QFont::Light;
    if (w <= 400)
        return QFont::Normal;
    if (w <= 500)
        return QFont::Medium;
    if (w <= 600)
        return QFont::DemiBold;
    if (w <= 700)
        return QFont::Bold;
    if (w <= 800)
        return QFont::ExtraBold;
    return QFont::Black;
}

QFont Make(Face face, int pixelHeight, int weight, bool underline)
{
    QStringList families;
    switch (face) {
    case Face::SongTi:
        families = {QStringLiteral("宋体"), QStringLiteral("SimSun"),
                    QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"),
                    QStringLiteral("WenQuanYi Micro Hei")};
        break;
    case Face::YaHei:
        families = {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
                    QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")};
        break;
    case Face::Arial:
        families = {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                    QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")};
        break;
    }
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelHeight > 0 ? pixelHeight : 12);
    font.setWeight(WeightOf(weight));
    font.setUnderline(underline);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QFont MakeForLineHeight(Face face, int lineHeight, int weight)
{
    QFont font = Make(face, lineHeight, weight);
    const int height = QFontMetrics(font).height();
    if (lineHeight <= 0 || height <= lineHeight)
        return font;
    int size = std::max(1, lineHeight * lineHeight / height);
    font.setPixelSize(size);
    while (size > 1 && QFontMetrics(font).height() > lineHeight)
        font.setPixelSize(--size);
    return font;
}

} // namespace UiFont
