#include "OriginNames.h"

#include "ExpansionEngine.h"

OriginNames OriginNames::Of(const QStringList& keywords, const QStringList& templates,
                            const RegionChoice& region)
{
    const QStringList* list = ExpansionEngine::RegionListOf(region);
    return {keywords, templates, list ? *list : QStringList(), region.SingleRegion()};
}

QStringView OriginNames::Keyword(const RowOrigin& origin) const
{
    return origin.keyword < std::uint32_t(keywords.size()) ? QStringView(keywords[origin.keyword])
                                                           : QStringView();
}

QStringView OriginNames::Template(const RowOrigin& origin) const
{
    if (origin.templ == 0)
        return kKeywordRow;
    return origin.templ <= std::uint32_t(templates.size())
               ? QStringView(templates[origin.templ - 1])
               : QStringView();
}

QStringView OriginNames::Region(const RowOrigin& origin) const
{
    if (origin.region == RowOrigin::kSingleRegion)
        return singleRegion;
    return origin.region >= 0 && origin.region < regions.size()
               ? QStringView(regions[origin.region])
               : QStringView();
}
