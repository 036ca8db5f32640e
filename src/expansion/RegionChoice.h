#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the region controls say when an expansion starts: the switch, the selected province and
// city texts, and every entry of the two drop-down lists.
struct RegionChoice {
    bool enabled = true;
    QString province;
    QString city;
    QStringList provinceEntries;
    QStringList cityEntries;

    // The controls as the main window starts: switch on, 全国 / 全国.
    static RegionChoice Default();
    // The lists as the region table fills them for a province and one of its entries; nothing
    // when the province is unknown or the city is not in its list.
    static std::optional<RegionChoice> ForSelection(const QString& province, const QString& city);

    // Equal texts stand for the whole province (or country): its value, else empty.
    QString WholeRegion() const { return province == city ? province : QString(); }
    // Different texts stand for one city: that city, else empty.
    QString SingleRegion() const { return province != city ? city : QString(); }
};
