#pragma once

#include <QStringList>
#include <QStringView>

// The fixed region vocabulary behind the province and city drop-down lists.
class RegionTable {
public:
    static inline const QString kWholeCountry = QStringLiteral("全国");

    // "全国" followed by the 34 provinces, in list order.
    static const QStringList& ProvinceEntries();

    // The province's own name followed by its cities; empty for a text that is no province entry.
    static QStringList CityEntries(QStringView province);
};
