#include "ExpansionEngine.h"

#include "RegionTable.h"
#include "ResultList.h"
#include "TextRules.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr QStringView kKeywordMark = u"主词";
constexpr QStringView kRegionMark = u"地域";

// The templates with every "+" and every space removed.
std::vector<QString> StripSeparators(const QStringList& templates)
{
    std::vector<QString> stripped;
    stripped.reserve(size_t(templates.size()));
    for (QString s : templates) {
        s.remove(u'+');
        s.remove(u' ');
        stripped.push_back(std::move(s));
    }
    return stripped;
}

// A reusable phrase buffer: building a phrase costs a few copies, never an allocation.
class Phrase {
public:
    QStringView View() const { return QStringView(m_buffer.data(), m_size); }

    // The pieces joined with with between them.
    void Join(const std::vector<QStringView>& pieces, QStringView with)
    {
        qsizetype total = with.size() * qsizetype(pieces.size() - 1);
        for (QStringView piece : pieces)
            total += piece.size();
        if (qsizetype(m_buffer.size()) < total)
            m_buffer.resize(size_t(total) * 2);
        char16_t* out = m_buffer.data();
        out = Copy(pieces.front(), out);
        for (size_t i = 1; i < pieces.size(); ++i) {
            out = Copy(with, out);
            out = Copy(pieces[i], out);
        }
        m_size = total;
    }

private:
    static char16_t* Copy(QStringView text, char16_t* out)
    {
        if (text.isEmpty())
            return out; // an empty view may carry no pointer at all
        std::memcpy(out, text.utf16(), size_t(text.size()) * sizeof(char16_t));
        return out + text.size();
    }

    std::vector<char16_t> m_buffer;
    qsizetype m_size = 0;
};

// Position of a two-character mark at or after from, or -1. A plain scan: the texts are a few
// characters long, and this runs once for every template of every keyword.
qsizetype FindMark(QStringView text, QStringView mark, qsizetype from)
{
    const char16_t* s = text.utf16();
    const char16_t first = mark.utf16()[0], second = mark.utf16()[1];
    for (qsizetype i = from; i + 1 < text.size(); ++i) {
        if (s[i] == first && s[i + 1] == second)
            return i;
    }
    return -1;
}

// Splits text at every non-overlapping occurrence of mark, left to right; n marks give n + 1
// pieces.
void SplitAtMark(std::vector<QStringView>& pieces, QStringView text, QStringView mark)
{
    pieces.clear();
    qsizetype from = 0;
    for (qsizetype at; (at = FindMark(text, mark, from)) >= 0; from = at + mark.size())
        pieces.push_back(text.sliced(from, at - from));
    pieces.push_back(text.sliced(from));
}

// The list a region template runs over, or null when it takes the single region value.
const QStringList* RegionList(const RegionChoice& region)
{
    const QString whole = region.WholeRegion();
    if (!region.enabled || whole.isEmpty())
        return nullptr;
    return whole == RegionTable::kWholeCountry ? &region.provinceEntries : &region.cityEntries;
}

} // namespace

QStringList ExpansionEngine::SplitKeywords(QStringView text)
{
    QStringList keywords;
    while (!text.isEmpty()) {
        const qsizetype p = text.indexOf(u'\r');
        if (p <= 0) {
            keywords.append(text.toString());
            break;
        }
        keywords.append(text.first(p).toString());
        text = TextRules::Trimmed(text.sliced(p));
    }
    return keywords;
}

qsizetype ExpansionEngine::CharacterCount(QStringView text)
{
    qsizetype n = text.size();
    for (QChar c : text) {
        if (c.isLowSurrogate())
            --n;
    }
    return n;
}

namespace {

// Builds the phrases of one keyword and template at a time.
class PhraseMaker {
public:
    PhraseMaker(const std::vector<QString>& stripped, const RegionChoice& region)
        : m_stripped(stripped)
        , m_regionList(RegionList(region))
        , m_single(region.SingleRegion())
    {
    }

    // How many phrases a template yields with any keyword, at most.
    qsizetype MostPerTemplate() const
    {
        return m_regionList ? std::max<qsizetype>(m_regionList->size(), 1) : 1;
    }

    // Readies template templ (counted from 1) with keyword; returns how many phrases they yield.
    qsizetype Select(const QString& keyword, qsizetype templ)
    {
        // The keyword goes in first, so a keyword containing "地域" acts as the placeholder.
        SplitAtMark(m_byKeyword, m_stripped[size_t(templ - 1)], kKeywordMark);
        m_withKeyword.Join(m_byKeyword, keyword);
        SplitAtMark(m_byRegion, m_withKeyword.View(), kRegionMark);
        m_hasRegion = m_byRegion.size() > 1;
        m_piecesLength = m_withKeyword.View().size() - kRegionMark.size() * (m_byRegion.size() - 1);
        return m_regionList && m_hasRegion ? m_regionList->size() : 1;
    }

    // The phrase of the given entry of what was selected last.
    QStringView Make(qsizetype entry)
    {
        if (!m_hasRegion)
            return m_withKeyword.View();
        m_phrase.Join(m_byRegion, Region(entry));
        return m_phrase.View();
    }

    // Whether Make(entry) would equal phrase; compares the pieces as they are, so it builds and
    // writes nothing.
    bool Matches(qsizetype entry, QStringView phrase) const
    {
        if (!m_hasRegion)
            return m_withKeyword.View() == phrase;
        const QStringView region = Region(entry);
        if (phrase.size() != m_piecesLength + region.size() * qsizetype(m_byRegion.size() - 1))
            return false;
        qsizetype at = 0;
        for (size_t i = 0; i < m_byRegion.size(); ++i) {
            if (i > 0) {
                if (!Equal(phrase.sliced(at, region.size()), region))
                    return false;
                at += region.size();
            }
            if (!Equal(phrase.sliced(at, m_byRegion[i].size()), m_byRegion[i]))
                return false;
            at += m_byRegion[i].size();
        }
        return true;
    }

private:
    QStringView Region(qsizetype entry) const
    {
        return m_regionList ? QStringView((*m_regionList)[entry]) : QStringView(m_single);
    }
    // Texts of equal length; a call-free compare, as these are a few characters long.
    static bool Equal(QStringView a, QStringView b)
    {
        return std::equal(a.utf16(), a.utf16() + a.size(), b.utf16());
    }

    const std::vector<QString>& m_stripped;
    const QStringList* m_regionList;
    const QString m_single;
    std::vector<QStringView> m_byKeyword;
    std::vector<QStringView> m_byRegion;
    qsizetype m_piecesLength = 0; // of m_byRegion together
    bool m_hasRegion = false;
    Phrase m_withKeyword;
    Phrase m_phrase;
};

// Every phrase of a run, in generation order, handed to take with its place: its keyword, its
// template (0: the keyword itself, else one after the template's index) and its region entry (0
// when the template takes one region or none). False from take stops the run. The place goes as
// three numbers, not a struct: passed on the stack to a take that is not inlined, a struct cost
// more than the whole lookup of a repeat.
template <typename Take, typename KeywordDone>
ExpansionEngine::Outcome Expand(const QStringList& keywords, const std::vector<QString>& stripped,
                                const RegionChoice& region, Take&& take, std::stop_token stop,
                                KeywordDone&& keywordDone)
{
    using Outcome = ExpansionEngine::Outcome;
    PhraseMaker maker(stripped, region);
    for (qsizetype k = 0; k < keywords.size(); ++k) {
        if (stop.stop_requested())
            return Outcome::Cancelled;
        if (!take(QStringView(keywords[k]), k, 0, 0))
            return Outcome::SinkRefused;
        for (qsizetype t = 1; t <= qsizetype(stripped.size()); ++t) {
            const qsizetype n = maker.Select(keywords[k], t);
            for (qsizetype e = 0; e < n; ++e) {
                if (!take(maker.Make(e), k, t, e))
                    return Outcome::SinkRefused;
            }
        }
        if (!keywordDone())
            return Outcome::SinkRefused;
    }
    return Outcome::Completed;
}

bool TooLong(QStringView phrase, int maxLength)
{
    // Most phrases are far shorter than any limit; only a close one is counted.
    return maxLength > 0 && phrase.size() > maxLength &&
           ExpansionEngine::CharacterCount(phrase) > maxLength;
}

// Numbers the places of a run keyword by keyword, template by template, with room for the most
// entries a template yields, so that a number tells its keyword, template and entry again.
struct PlaceNumbers {
    PlaceNumbers(const std::vector<QString>& stripped, const RegionChoice& region)
        : perTemplate(std::uint64_t(PhraseMaker(stripped, region).MostPerTemplate()))
        , perKeyword((stripped.size() + 1) * perTemplate)
    {
    }
    std::uint64_t Of(qsizetype keyword, qsizetype templ, qsizetype entry) const
    {
        return std::uint64_t(keyword) * perKeyword + std::uint64_t(templ) * perTemplate +
               std::uint64_t(entry);
    }
    // Every place of keywords keywords is below this; false when that overflows.
    bool Limit(qsizetype keywords, std::uint64_t& limit) const
    {
        return !__builtin_mul_overflow(std::uint64_t(keywords), perKeyword, &limit);
    }

    std::uint64_t perTemplate;
    std::uint64_t perKeyword;
};

// The phrases of a run without repeats, streamed: an index of the places of the phrases kept so
// far tells the repeats, and the phrase of a place is built again to be compared, so the run
// holds no copy of what it yielded.
template <typename Slot>
ExpansionEngine::Outcome
GenerateUnique(const QStringList& keywords, const std::vector<QString>& stripped,
               const RegionChoice& region, const ExpansionEngine::Sink& sink, std::stop_token stop,
               const ExpansionOptions& options, const PlaceNumbers& places,
               std::uint64_t placeLimit, std::uint64_t mostKept)
{
    using Outcome = ExpansionEngine::Outcome;
    PhraseMaker recall(stripped, region);
    std::uint64_t recalled = ~std::uint64_t(0); // keyword and template that recall has selected
    // Readies recall for a place; the keyword itself when the place is one.
    const auto recallAt = [&](std::uint64_t place) -> const QString* {
        const std::uint64_t keyword = place / places.perKeyword;
        const std::uint64_t templ = place % places.perKeyword / places.perTemplate;
        if (templ == 0)
            return &keywords[qsizetype(keyword)];
        if (place / places.perTemplate != recalled) {
            recall.Select(keywords[qsizetype(keyword)], qsizetype(templ));
            recalled = place / places.perTemplate;
        }
        return nullptr;
    };
    const auto isAt = [&](std::uint64_t place, QStringView phrase) {
        const QString* keyword = recallAt(place);
        return keyword ? *keyword == phrase
                       : recall.Matches(qsizetype(place % places.perTemplate), phrase);
    };
    const auto phraseAt = [&](std::uint64_t place) -> QStringView {
        const QString* keyword = recallAt(place);
        return keyword ? QStringView(*keyword) : recall.Make(qsizetype(place % places.perTemplate));
    };
    PhraseIndex<Slot> kept(placeLimit);
    if (!kept.Reserve(mostKept, phraseAt))
        return Outcome::SinkRefused;

    // Phrases wait in a block, so that the index slots of the whole block are asked for before
    // the first lookup runs instead of each lookup waiting on its own.
    constexpr std::size_t kBlock = 256;
    struct Pending {
        std::uint64_t place;
        std::size_t end; // in text
        std::uint64_t hash;
    };
    std::array<Pending, kBlock> pending;
    std::size_t waiting = 0;
    std::vector<char16_t> text(4096);
    std::size_t used = 0;
    bool refused = false;
    const auto drain = [&] {
        std::size_t begin = 0;
        for (std::size_t i = 0; i < waiting; ++i) {
            pending[i].hash =
                kept.Hash(QStringView(text.data() + begin, qsizetype(pending[i].end - begin)));
            kept.Prefetch(pending[i].hash);
            begin = pending[i].end;
        }
        begin = 0;
        for (std::size_t i = 0; i < waiting && !refused; ++i) {
            const Pending& p = pending[i];
            const QStringView phrase(text.data() + begin, qsizetype(p.end - begin));
            begin = p.end;
            refused = kept.Insert(phrase, p.hash, p.place, isAt) && !sink(phrase);
        }
        waiting = 0;
        used = 0;
        return !refused;
    };
    const Outcome outcome = Expand(
        keywords, stripped, region,
        [&](QStringView phrase, qsizetype keyword, qsizetype templ, qsizetype entry) {
            if (TooLong(phrase, options.maxLength))
                return true;
            if (used + size_t(phrase.size()) > text.size())
                text.resize(std::max(2 * text.size(), used + size_t(phrase.size())));
            if (!phrase.isEmpty()) // an empty view may carry no pointer at all
                std::memcpy(text.data() + used, phrase.utf16(), size_t(phrase.size()) * 2);
            used += size_t(phrase.size());
            pending[waiting++] = {places.Of(keyword, templ, entry), used, 0};
            return waiting < kBlock || drain();
        },
        stop, [] { return true; });
    // What a stop left in the block was made before it, so it goes out as well.
    if (!refused)
        drain();
    return refused ? Outcome::SinkRefused : outcome;
}

} // namespace

ExpansionEngine::Outcome ExpansionEngine::Generate(const QStringList& keywords,
                                                   const QStringList& templates,
                                                   const RegionChoice& region, const Sink& sink,
                                                   std::stop_token stop, const Options& options)
{
    const std::vector<QString> stripped = StripSeparators(templates);
    if (!options.dedupe) {
        return Expand(
            keywords, stripped, region,
            [&](QStringView phrase, qsizetype, qsizetype, qsizetype) {
                return TooLong(phrase, options.maxLength) || sink(phrase);
            },
            stop, [] { return true; });
    }
    // The index takes the smaller slots when the places of the run fit them, and has room for
    // every phrase the run may keep.
    const PlaceNumbers places(stripped, region);
    std::uint64_t placeLimit = 0;
    if (!places.Limit(keywords.size(), placeLimit))
        return Outcome::SinkRefused;
    const std::uint64_t mostKept = Measure(keywords, templates, region, options).results;
    if (PhraseIndex<std::uint32_t>::Fits(placeLimit)) {
        return GenerateUnique<std::uint32_t>(keywords, stripped, region, sink, stop, options,
                                             places, placeLimit, mostKept);
    }
    if (PhraseIndex<std::uint64_t>::Fits(placeLimit)) {
        return GenerateUnique<std::uint64_t>(keywords, stripped, region, sink, stop, options,
                                             places, placeLimit, mostKept);
    }
    return Outcome::SinkRefused;
}

ExpansionEngine::Outcome ExpansionEngine::GenerateInto(const QStringList& keywords,
                                                       const QStringList& templates,
                                                       const RegionChoice& region,
                                                       ResultList& results, const Options& options,
                                                       std::stop_token stop)
{
    return GenerateInto(keywords, templates, region, results, options, stop,
                        [](qsizetype) { return true; });
}

ExpansionEngine::Outcome
ExpansionEngine::GenerateInto(const QStringList& keywords, const QStringList& templates,
                              const RegionChoice& region, ResultList& results,
                              const Options& options, std::stop_token stop,
                              const std::function<bool(qsizetype from)>& keywordDone)
{
    // Repeats are dropped a keyword's phrases at a time, right after they were made, so the
    // lookups of a block are fetched ahead together.
    qsizetype blockStart = results.Size();
    const Outcome outcome = Expand(
        keywords, StripSeparators(templates), region,
        [&](QStringView phrase, qsizetype, qsizetype, qsizetype) {
            return TooLong(phrase, options.maxLength) || results.Append(phrase);
        },
        stop,
        [&] {
            if (options.dedupe)
                results.DedupeFrom(blockStart);
            const qsizetype from = blockStart;
            blockStart = results.Size();
            return keywordDone(from);
        });
    if (options.dedupe) // a run cut short within a keyword keeps no repeats either
        results.DedupeFrom(blockStart);
    results.ReleaseUniqueIndex();
    return outcome;
}

namespace {

// A text as a run of segments (template pieces and keyword copies): its length and how many
// region marks it holds, counting the marks that two neighbouring segments form together. The
// mark cannot overlap itself, so these are exactly the marks a left-to-right scan finds.
class MarkCounter {
public:
    void Add(QStringView segment, qsizetype marksInside, qsizetype characters)
    {
        if (segment.isEmpty())
            return;
        if (m_last == kRegionMark[0] && segment.front() == kRegionMark[1])
            ++m_marks;
        m_marks += std::uint64_t(marksInside);
        m_length += std::uint64_t(segment.size());
        m_characters += std::uint64_t(characters);
        m_last = segment.back();
    }
    std::uint64_t Length() const { return m_length; }
    std::uint64_t Characters() const { return m_characters; }
    std::uint64_t Marks() const { return m_marks; }

private:
    std::uint64_t m_length = 0;
    std::uint64_t m_characters = 0;
    std::uint64_t m_marks = 0;
    QChar m_last;
};

// The region entries by their character count, so that the entries a length limit lets through
// are found by a search instead of a walk over every entry.
class EntryLengths {
public:
    explicit EntryLengths(const QStringList& entries)
    {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> byCharacters;
        for (const QString& e : entries)
            byCharacters.emplace_back(ExpansionEngine::CharacterCount(e), e.size());
        std::sort(byCharacters.begin(), byCharacters.end());
        m_units.push_back(0);
        for (const auto& [characters, units] : byCharacters) {
            m_characters.push_back(characters);
            m_units.push_back(m_units.back() + units);
        }
    }
    // How many entries have at most limit characters, and their UTF-16 units together.
    std::pair<std::uint64_t, std::uint64_t> UpTo(std::uint64_t limit) const
    {
        const auto n =
            std::uint64_t(std::upper_bound(m_characters.begin(), m_characters.end(), limit) -
                          m_characters.begin());
        return {n, m_units[n]};
    }

private:
    std::vector<std::uint64_t> m_characters; // ascending
    std::vector<std::uint64_t> m_units;      // prefix sums in the same order
};

qsizetype CountMarks(QStringView text, QStringView mark)
{
    qsizetype n = 0;
    for (qsizetype at = 0; (at = FindMark(text, mark, at)) >= 0; at += mark.size())
        ++n;
    return n;
}

} // namespace

ExpansionEngine::Size ExpansionEngine::Measure(const QStringList& keywords,
                                               const QStringList& templates,
                                               const RegionChoice& region, const Options& options)
{
    const QStringList* regionList = RegionList(region);
    const QStringList noEntries;
    const EntryLengths entries(regionList ? *regionList : noEntries);
    const QString single = region.SingleRegion();
    const std::uint64_t singleLength = std::uint64_t(single.size());
    const std::uint64_t singleCharacters = std::uint64_t(CharacterCount(single));
    const std::uint64_t limit =
        options.maxLength > 0 ? std::uint64_t(options.maxLength) : ~std::uint64_t(0);

    struct Piece {
        QStringView text;
        qsizetype marks;
        qsizetype characters;
    };
    std::vector<QString> stripped = StripSeparators(templates);
    std::vector<std::vector<Piece>> split(stripped.size());
    std::vector<QStringView> views;
    for (size_t i = 0; i < stripped.size(); ++i) {
        SplitAtMark(views, stripped[i], kKeywordMark);
        for (QStringView v : views)
            split[i].push_back({v, CountMarks(v, kRegionMark), CharacterCount(v)});
    }

    Size size;
    const auto add = [&size](std::uint64_t results, std::uint64_t characters) {
        size.results += results;
        size.characters += characters;
    };
    for (const QString& keyword : keywords) {
        const qsizetype keywordMarks = CountMarks(keyword, kRegionMark);
        const qsizetype keywordCharacters = CharacterCount(keyword);
        if (std::uint64_t(keywordCharacters) <= limit)
            add(1, std::uint64_t(keyword.size()));
        for (const std::vector<Piece>& pieces : split) {
            MarkCounter text;
            text.Add(pieces.front().text, pieces.front().marks, pieces.front().characters);
            for (size_t p = 1; p < pieces.size(); ++p) {
                text.Add(keyword, keywordMarks, keywordCharacters);
                text.Add(pieces[p].text, pieces[p].marks, pieces[p].characters);
            }
            // Every mark is two basic-plane characters, two units, that its region replaces.
            const std::uint64_t marks = text.Marks();
            const std::uint64_t rest = text.Length() - 2 * marks;
            const std::uint64_t restCharacters = text.Characters() - 2 * marks;
            if (regionList && marks > 0) {
                if (restCharacters > limit)
                    continue;
                const auto [n, units] = entries.UpTo((limit - restCharacters) / marks);
                add(n, n * rest + marks * units);
            } else if (restCharacters + marks * singleCharacters <= limit) {
                add(1, rest + marks * singleLength);
            }
        }
    }
    return size;
}
