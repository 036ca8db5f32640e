#include "PromotionLines.h"

#include <QUrl>

namespace PromotionLines {

QString SiteHost(const QString& makerSiteUrl)
{
    const QUrl url = QUrl::fromUserInput(makerSiteUrl);
    return url.port() < 0 ? url.host() : QStringLiteral("%1:%2").arg(url.host()).arg(url.port());
}

QList<Entry> ForLine(int line, const QString& makerSiteUrl)
{
    const QString host = SiteHost(makerSiteUrl);
    const QString baidu = QStringLiteral("Morvik智能竞价软件-百度版 火热促销中！");
    const QString engine360 = QStringLiteral("Morvik智能竞价软件-360版 火热促销中！");
    if (line == 0)
        return {{baidu, host}};
    return {{engine360, host}, {baidu, host}};
}

} // namespace PromotionLines
