#pragma once

#include <QIcon>

// Icon resource 134: the window icon of both programs and the tray icon.
inline QIcon ProgramIcon()
{
    return QIcon(QStringLiteral(":/icons/134.png"));
}
