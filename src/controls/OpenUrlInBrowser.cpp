#include "OpenUrlInBrowser.h"

#include <QDesktopServices>
#include <QUrl>

bool OpenUrlInBrowser(const QString& address)
{
    const QUrl url = QUrl::fromUserInput(address);
    return url.isValid() && QDesktopServices::openUrl(url);
}
