#include "RegionChoice.h"

#include "RegionTable.h"

RegionChoice RegionChoice::Default()
{
    return *ForSelection(RegionTable::kWholeCountry, RegionTable::kWholeCountry);
}

std::optional<RegionChoice> RegionChoice::ForSelection(const QString& province, const QString& city)
{
    QStringList cities = RegionTable::CityEntries(province);
    if (!cities.contains(city))
        return std::nullopt;
    return RegionChoice{true, province, city, RegionTable::ProvinceEntries(), std::move(cities)};
}
