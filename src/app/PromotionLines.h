#pragma once

#include <QList>
#include <QString>

// The maker's promotion lines that scroll along the bottom of the main window.
namespace PromotionLines {

struct Entry {
    QString text;
    QString address;
};

// The entries of line 0 ("Banner") or line 1 ("Banner1"); every entry leads to the maker's web
// site, given by its host (and port), without a scheme.
QList<Entry> ForLine(int line, const QString& makerSiteUrl);

// The web site's host and port, without the scheme.
QString SiteHost(const QString& makerSiteUrl);

} // namespace PromotionLines
