#include "StructurePlanner.h"

#include "ExpansionEngine.h"
#include "ResultList.h"

#include <algorithm>

using Grouping = StructureOptions::Grouping;

// Which phrases each unit has: a token and bits of the hash of the phrase and its unit a slot,
// in slots as small as the tokens allow.
class StructurePlanner::RepeatIndex {
public:
    explicit RepeatIndex(std::uint64_t tokenLimit)
    {
        if (PhraseIndex<std::uint32_t>::Fits(tokenLimit))
            m_small.emplace(tokenLimit);
        else if (PhraseIndex<std::uint64_t>::Fits(tokenLimit))
            m_large.emplace(tokenLimit);
    }

    template <typename HashOf> void Reserve(std::uint64_t entries, HashOf&& hashOf)
    {
        if (m_small)
            m_small->Reserve(entries, hashOf);
        else if (m_large)
            m_large->Reserve(entries, hashOf);
    }

    // False when an equal phrase of the unit is there; a phrase that finds no room (no memory,
    // or tokens too large to number) is taken as new.
    template <typename IsAt, typename HashOf>
    bool Insert(std::uint64_t hash, std::uint64_t token, IsAt&& isAt, HashOf&& hashOf)
    {
        if (m_small)
            return InsertInto(*m_small, hash, token, isAt, hashOf);
        if (m_large)
            return InsertInto(*m_large, hash, token, isAt, hashOf);
        return true;
    }

    void Forget()
    {
        if (m_small)
            m_small->Forget();
        if (m_large)
            m_large->Forget();
    }

private:
    template <typename Index, typename IsAt, typename HashOf>
    static bool InsertInto(Index& index, std::uint64_t hash, std::uint64_t token, IsAt&& isAt,
                           HashOf&& hashOf)
    {
        if (index.Full() && !index.Reserve(index.Size() + 1, hashOf))
            return true;
        return index.Insert(hash, token, isAt);
    }

    std::optional<PhraseIndex<std::uint32_t>> m_small;
    std::optional<PhraseIndex<std::uint64_t>> m_large;
};

StructurePlanner::StructurePlanner(const StructureOptions& options, const Limits& limits,
                                   OriginNames names, Recall recall, std::uint64_t tokenLimit,
                                   std::uint64_t expectedRows)
    : m_options(options)
    , m_limits(limits)
    , m_names(std::move(names))
    , m_recall(std::move(recall))
    , m_seen(std::make_unique<RepeatIndex>(tokenLimit))
    , m_keywordBound(options.planBy == Grouping::Keyword || options.unitBy == Grouping::Keyword)
{
    m_options.Tidy();
    m_unitLimit = m_options.UnitLimit();
    const qsizetype sizes[3] = {m_names.keywords.size(), m_names.regions.size() + 2,
                                m_names.templates.size() + 1};
    for (int g = 0; g < 3; ++g) {
        m_planNames[g].assign(size_t(sizes[g]), -1);
        m_unitNames[g].assign(size_t(sizes[g]), -1);
    }
    if (m_keywordBound) {
        // A keyword's group: the keywords whose names put them in the same plan and unit.
        QHash<std::uint64_t, std::uint32_t> last;
        std::vector<std::uint64_t> groups(size_t(m_names.keywords.size()));
        for (std::uint32_t k = 0; k < std::uint32_t(groups.size()); ++k) {
            const RowOrigin origin{k, 0, RowOrigin::kNoRegion};
            const int plan = m_options.planBy == Grouping::Keyword ? PlanOf(origin) : -1;
            const int unit = m_options.unitBy == Grouping::Keyword ? UnitNameOf(origin) : -1;
            groups[k] = std::uint64_t(std::uint32_t(plan)) << 32 | std::uint32_t(unit);
            last[groups[k]] = k;
        }
        m_lastOfGroup.resize(groups.size());
        for (size_t k = 0; k < groups.size(); ++k)
            m_lastOfGroup[k] = last.value(groups[k]);
    } else {
        // Every phrase of the run may meet every earlier one: room for all at once.
        m_seen->Reserve(expectedRows, [this](std::uint64_t token) {
            RowOrigin origin;
            const QStringView phrase = m_recall(token, origin);
            return HashOf(phrase, UnitIndex(PlanOf(origin), UnitNameOf(origin), false));
        });
    }
}

StructurePlanner::~StructurePlanner() = default;

QString StructurePlanner::Cut(QStringView name, int limit, bool wideCount)
{
    if (limit <= 0)
        return name.toString();
    int used = 0;
    qsizetype end = 0;
    while (end < name.size()) {
        const bool pair =
            end + 1 < name.size() && name[end].isHighSurrogate() && name[end + 1].isLowSurrogate();
        const int width = wideCount && name[end].unicode() >= 0x80 ? 2 : 1;
        if (used + width > limit)
            break;
        used += width;
        end += pair ? 2 : 1;
    }
    return name.first(end).toString();
}

int StructurePlanner::Intern(const QString& name)
{
    const auto found = m_nameIds.constFind(name);
    if (found != m_nameIds.constEnd())
        return found.value();
    const int id = int(m_nameTexts.size());
    m_nameTexts.push_back(name);
    m_nameIds.insert(name, id);
    m_planNumbers.push_back(0);
    return id;
}

int StructurePlanner::NameOf(Grouping grouping, const RowOrigin& origin, bool plan)
{
    const int limit = plan ? m_limits.planName : m_limits.unitName;
    if (grouping == Grouping::None) {
        int& id = plan ? m_onePlan : m_oneUnit;
        if (id < 0)
            id = Intern(
                Cut(plan ? m_options.planName : m_options.unitName, limit, m_limits.wideCount));
        return id;
    }
    const size_t at = grouping == Grouping::Keyword  ? size_t(origin.keyword)
                      : grouping == Grouping::Region ? size_t(origin.region + 2)
                                                     : size_t(origin.templ);
    std::vector<int>& cache = (plan ? m_planNames : m_unitNames)[int(grouping)];
    if (at >= cache.size())
        return Intern(QString());
    if (cache[at] < 0) {
        QStringView text = grouping == Grouping::Keyword  ? m_names.Keyword(origin)
                           : grouping == Grouping::Region ? m_names.Region(origin)
                                                          : m_names.Template(origin);
        if (grouping == Grouping::Region && text.isEmpty())
            text = kNoRegion;
        cache[at] = Intern(Cut(text, limit, m_limits.wideCount));
    }
    return cache[at];
}

int StructurePlanner::PlanOf(const RowOrigin& origin)
{
    return NameOf(m_options.planBy, origin, true);
}

int StructurePlanner::UnitNameOf(const RowOrigin& origin)
{
    return NameOf(m_options.unitBy, origin, false);
}

int StructurePlanner::UnitIndex(int plan, int unitName, bool create)
{
    const std::uint64_t key = std::uint64_t(std::uint32_t(plan)) << 32 | std::uint32_t(unitName);
    const auto found = m_unitIndex.constFind(key);
    if (found != m_unitIndex.constEnd())
        return found.value();
    if (!create)
        return -1;
    m_units.push_back({unitName, 0, QString(), 0});
    m_unitIndex.insert(key, int(m_units.size() - 1));
    return int(m_units.size() - 1);
}

std::uint64_t StructurePlanner::HashOf(QStringView phrase, int unit) const
{
    std::uint64_t h = ResultList::Hash(phrase) ^ (std::uint64_t(unit) + 1) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
}

bool StructurePlanner::IsTooLong(QStringView phrase) const
{
    if (m_limits.keyword > 0 && ExpansionEngine::CharacterCount(phrase) > m_limits.keyword)
        return true;
    if (m_limits.keywordWords > 0) {
        int words = 0;
        for (const QStringView word : phrase.tokenize(u' ', Qt::SkipEmptyParts)) {
            Q_UNUSED(word);
            ++words;
        }
        return words > m_limits.keywordWords;
    }
    return false;
}

void StructurePlanner::ForgetUnits()
{
    m_units.clear();
    m_unitIndex.clear();
    m_seen->Forget();
}

StructurePlanner::Placement StructurePlanner::Place(QStringView phrase, const RowOrigin& origin,
                                                    std::uint64_t token)
{
    if (origin.keyword != m_keyword) {
        if (m_keywordBound && m_keyword && origin.keyword > *m_keyword &&
            m_openUntil < origin.keyword)
            ForgetUnits();
        m_keyword = origin.keyword;
    }
    if (IsTooLong(phrase)) {
        ++m_tooLong;
        return {Placement::Outcome::TooLong, {}, {}, false, false, 0, 0};
    }
    const int plan = PlanOf(origin);
    const int unitName = UnitNameOf(origin);
    if (m_keywordBound && origin.keyword < m_lastOfGroup.size())
        m_openUntil = std::max(m_openUntil, m_lastOfGroup[origin.keyword]);
    const int unit = UnitIndex(plan, unitName, true);

    const auto hashOf = [this](std::uint64_t earlier) {
        RowOrigin from;
        const QStringView text = m_recall(earlier, from);
        return HashOf(text, UnitIndex(PlanOf(from), UnitNameOf(from), false));
    };
    const auto isAt = [&](std::uint64_t earlier) {
        RowOrigin from;
        return m_recall(earlier, from) == phrase &&
               UnitIndex(PlanOf(from), UnitNameOf(from), false) == unit;
    };
    if (!m_seen->Insert(HashOf(phrase, unit), token, isAt, hashOf)) {
        ++m_repeats;
        return {Placement::Outcome::Repeat, {}, {}, false, false, 0, 0};
    }

    Unit& u = m_units[size_t(unit)];
    const qsizetype part = m_unitLimit > 0 ? u.keywords / m_unitLimit : 0;
    const bool newUnit = m_unitLimit > 0 ? u.keywords % m_unitLimit == 0 : u.keywords == 0;
    if (newUnit) {
        const QString& base = m_nameTexts[size_t(u.base)];
        if (part == 0) {
            u.name = base;
        } else {
            const QString suffix = u'_' + QString::number(part + 1);
            const int limit = m_limits.unitName;
            u.name =
                (limit > 0 ? Cut(base, std::max(1, limit - int(suffix.size())), m_limits.wideCount)
                           : base) +
                suffix;
        }
    }
    ++u.keywords;
    std::uint64_t& planNumber = m_planNumbers[size_t(plan)];
    const bool newPlan = planNumber == 0;
    if (newPlan)
        planNumber = ++m_numbered;
    if (newUnit)
        u.number = ++m_numbered;
    return {Placement::Outcome::Kept,
            m_nameTexts[size_t(plan)],
            u.name,
            newPlan,
            newUnit,
            planNumber,
            u.number};
}
