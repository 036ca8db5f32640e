#pragma once

#include <QString>

// Opens a web address with the desktop's default handler (the user's browser). False when no
// handler could be started. Every link, menu command and message of the program that leads to a
// web page goes through here.
bool OpenUrlInBrowser(const QString& address);
