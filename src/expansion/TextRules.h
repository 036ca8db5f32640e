#pragma once

#include <QString>
#include <QStringView>

// Small text rules shared by every part of the program.
namespace TextRules {

// White space at both ends removed: the one trim used everywhere (keywords, INI values, paths).
QStringView Trimmed(QStringView text);
inline QString Trim(QStringView text)
{
    return Trimmed(text).toString();
}

// Qt's text boxes use LF; the keyword rules expect the CR LF of the original edit boxes.
QString ToCrLf(QStringView text);
QString FromCrLf(QStringView text);

} // namespace TextRules
