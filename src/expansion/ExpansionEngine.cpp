#include "ExpansionEngine.h"

#include "ExportWriter.h"

#include "OriginNames.h"
#include "RegionTable.h"
#include "ResultList.h"
#include "TextRules.h"

#include <algorithm>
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
        const QStringView* const piece = pieces.data();
        const size_t n = pieces.size();
        qsizetype total = with.size() * qsizetype(n - 1);
        for (size_t i = 0; i < n; ++i)
            total += piece[i].size();
        if (qsizetype(m_buffer.size()) < total)
            m_buffer.resize(size_t(total) * 2);
        char16_t* out = Copy(piece[0], m_buffer.data());
        for (size_t i = 1; i < n; ++i)
            out = Copy(piece[i], Copy(with, out));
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

} // namespace

const QStringList* ExpansionEngine::RegionListOf(const RegionChoice& region)
{
    const QString whole = region.WholeRegion();
    if (!region.enabled || whole.isEmpty())
        return nullptr;
    return whole == RegionTable::kWholeCountry ? &region.provinceEntries : &region.cityEntries;
}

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

// Builds the phrases of one keyword and template at a time: the template with the keyword put
// in, split at its region marks; a phrase is these pieces with a region between each two. Its
// length in units and characters follows from theirs, so it need not be built to be measured.
class PhraseMaker {
public:
    PhraseMaker(const std::vector<QString>& stripped, const RegionChoice& region)
        : m_stripped(stripped)
        , m_regionList(ExpansionEngine::RegionListOf(region))
        , m_single(region.SingleRegion())
    {
        for (qsizetype e = 0; e < Regions(); ++e) {
            m_regionUnits.push_back(Region(e).size());
            m_regionCharacters.push_back(ExpansionEngine::CharacterCount(Region(e)));
        }
    }

    // How many regions there are to put in, and so the most phrases a template yields.
    qsizetype Regions() const { return m_regionList ? m_regionList->size() : 1; }
    QStringView Region(qsizetype entry) const
    {
        return m_regionList ? QStringView((*m_regionList)[entry]) : QStringView(m_single);
    }

    // Readies template templ (counted from 1; 0 stands for the keyword alone) with keyword;
    // returns how many phrases they yield.
    qsizetype Select(const QString& keyword, qsizetype templ)
    {
        if (templ == 0) {
            m_byRegion.assign(1, QStringView(keyword));
        } else {
            // The keyword goes in first, so a keyword containing "地域" acts as the placeholder.
            SplitAtMark(m_byKeyword, m_stripped[size_t(templ - 1)], kKeywordMark);
            m_withKeyword.Join(m_byKeyword, keyword);
            SplitAtMark(m_byRegion, m_withKeyword.View(), kRegionMark);
        }
        m_marks = qsizetype(m_byRegion.size()) - 1;
        m_piecesUnits = 0;
        for (const QStringView piece : m_byRegion)
            m_piecesUnits += piece.size();
        m_piecesCharacters = -1; // counted when a length limit asks
        ++m_selection;
        return m_regionList && m_marks > 0 ? m_regionList->size() : 1;
    }

    // Counts the selections made, so that what was derived from one can tell it is out of date.
    std::uint64_t Selection() const { return m_selection; }
    const std::vector<QStringView>& Pieces() const { return m_byRegion; }
    qsizetype Marks() const { return m_marks; }
    // The region the phrase of an entry took, as a row origin tells it.
    int RegionOf(qsizetype entry) const
    {
        if (m_marks == 0)
            return RowOrigin::kNoRegion;
        if (m_regionList)
            return int(entry);
        return m_single.isEmpty() ? RowOrigin::kNoRegion : RowOrigin::kSingleRegion;
    }

    qsizetype Units(qsizetype entry) const
    {
        return m_piecesUnits + (m_marks > 0 ? m_marks * m_regionUnits[size_t(entry)] : 0);
    }
    // Whether the phrase has more characters than maxLength, when that is above 0.
    bool TooLong(qsizetype entry, int maxLength)
    {
        if (maxLength <= 0)
            return false;
        if (m_piecesCharacters < 0) {
            m_piecesCharacters = 0;
            for (const QStringView piece : m_byRegion)
                m_piecesCharacters += ExpansionEngine::CharacterCount(piece);
        }
        return m_piecesCharacters +
                   (m_marks > 0 ? m_marks * m_regionCharacters[size_t(entry)] : 0) >
               maxLength;
    }

    // The phrase of the given entry of what was selected last.
    Q_ALWAYS_INLINE QStringView Make(qsizetype entry)
    {
        if (m_marks == 0)
            return m_byRegion.front();
        m_phrase.Join(m_byRegion, Region(entry));
        return m_phrase.View();
    }

    // Whether Make(entry) would equal phrase; compares the pieces as they are, so it builds and
    // writes nothing.
    bool Matches(qsizetype entry, QStringView phrase) const
    {
        if (phrase.size() != Units(entry))
            return false;
        const QStringView region = m_marks > 0 ? Region(entry) : QStringView();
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
    // Texts of equal length; a call-free compare, as these are a few characters long.
    static bool Equal(QStringView a, QStringView b)
    {
        return std::equal(a.utf16(), a.utf16() + a.size(), b.utf16());
    }

    const std::vector<QString>& m_stripped;
    const QStringList* m_regionList;
    const QString m_single;
    std::vector<qsizetype> m_regionUnits;
    std::vector<qsizetype> m_regionCharacters;
    std::vector<QStringView> m_byKeyword;
    std::vector<QStringView> m_byRegion;
    qsizetype m_marks = 0;
    qsizetype m_piecesUnits = 0;
    qsizetype m_piecesCharacters = 0;
    std::uint64_t m_selection = 0;
    Phrase m_withKeyword;
    Phrase m_phrase;
};

// Every phrase of a run, in generation order, a selection at a time: take(maker, keyword,
// template, n) finds the n phrases of a keyword and template selected in maker; template 0 is the
// keyword itself, else one after the template's index. False from take stops the run. The place
// goes as numbers, not a struct: passed on the stack to a take that is not inlined, a struct cost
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
        for (qsizetype t = 0; t <= qsizetype(stripped.size()); ++t) {
            if (!take(maker, k, t, maker.Select(keywords[k], t)))
                return Outcome::SinkRefused;
        }
        if (!keywordDone())
            return Outcome::SinkRefused;
    }
    return Outcome::Completed;
}

// The lines of a run's phrases put together from bytes: the regions are encoded once, the
// pieces of a selection once, and a phrase's line is their bytes in turn. A phrase that the
// writer quotes, or that a surrogate pair may span two pieces of, goes through the writer whole.
// Serves one maker, whose selections it follows.
class PhraseBytes {
public:
    PhraseBytes(ExportWriter& writer, const PhraseMaker& maker)
        : m_writer(writer)
    {
        for (qsizetype e = 0; e < maker.Regions(); ++e)
            m_regions.push_back(Encoded(maker.Region(e), m_regionBytes));
    }

    // Writes the line of the given entry of maker's selection, as the writer's Write() of
    // maker.Make(entry) would; true, as a sink that never stops a run.
    Q_ALWAYS_INLINE bool operator()(PhraseMaker& maker, qsizetype entry)
    {
        if (maker.Selection() != m_loaded)
            Load(maker);
        if (maker.Units(entry) == 0)
            return true;
        const Segment* region = maker.Marks() > 0 ? &m_regions[size_t(entry)] : nullptr;
        if (!m_plain || (region && !region->plain)) {
            m_writer.Write(maker.Make(entry));
            return true;
        }
        char* out = m_writer.BeginLine(m_bytes + (region ? maker.Marks() * region->bytes : 0));
        out = Copy(m_pieceBytes, m_pieces.front(), out);
        for (size_t i = 1; i < m_pieces.size(); ++i) {
            out = Copy(m_regionBytes, *region, out);
            out = Copy(m_pieceBytes, m_pieces[i], out);
        }
        m_writer.EndLine(out);
        return true;
    }

private:
    struct Segment {
        qsizetype offset; // of the bytes in their buffer
        qsizetype bytes;
        bool plain; // joins others as its bytes do, and needs no quotes
    };

    void Load(const PhraseMaker& maker)
    {
        m_pieceBytes.clear();
        m_pieces.clear();
        m_bytes = 0;
        m_plain = true;
        for (const QStringView piece : maker.Pieces()) {
            m_pieces.push_back(Encoded(piece, m_pieceBytes));
            m_bytes += m_pieces.back().bytes;
            m_plain = m_plain && m_pieces.back().plain;
        }
        m_loaded = maker.Selection();
    }

    Segment Encoded(QStringView text, std::vector<char>& into) const
    {
        const qsizetype offset = qsizetype(into.size());
        into.resize(into.size() + size_t(ExportWriter::kMaxBytesPerUnit * text.size()));
        const qsizetype bytes =
            m_writer.Encode(text, into.data() + offset) - (into.data() + offset);
        into.resize(size_t(offset + bytes));
        const bool pairEdge =
            !text.isEmpty() && (text.front().isLowSurrogate() || text.back().isHighSurrogate());
        return {offset, bytes, !pairEdge && !m_writer.Quoted(text)};
    }

    // The segments are a few bytes long: moves of fixed sizes, overlapping at the end, cost less
    // than a call of memcpy.
    static char* Copy(const std::vector<char>& from, const Segment& s, char* out)
    {
        const char* src = from.data() + s.offset;
        const qsizetype n = s.bytes;
        if (n >= 8) {
            for (qsizetype at = 0; at + 8 < n; at += 8)
                Move<8>(out + at, src + at);
            Move<8>(out + n - 8, src + n - 8);
        } else if (n >= 4) {
            Move<4>(out, src);
            Move<4>(out + n - 4, src + n - 4);
        } else {
            for (qsizetype i = 0; i < n; ++i)
                out[i] = src[i];
        }
        return out + n;
    }
    template <int N> static void Move(char* to, const char* from)
    {
        char chunk[N];
        std::memcpy(chunk, from, N);
        std::memcpy(to, chunk, N);
    }

    ExportWriter& m_writer;
    std::vector<char> m_regionBytes;
    std::vector<Segment> m_regions;
    std::vector<char> m_pieceBytes;
    std::vector<Segment> m_pieces;
    qsizetype m_bytes = 0; // of the pieces together
    bool m_plain = true;   // every piece
    std::uint64_t m_loaded = 0;
};

// Hashes of a selection's phrases that come from hashes of their pieces and regions, so that no
// phrase is built to be looked up: a polynomial over the UTF-16 units, whose value for a text put
// together follows from its parts' values and lengths, then mixed for the index. Serves one
// maker, whose selections it follows.
class PhraseHashes {
public:
    explicit PhraseHashes(const PhraseMaker& maker)
    {
        for (qsizetype e = 0; e < maker.Regions(); ++e)
            m_regions.push_back(Poly::Of(maker.Region(e)));
    }

    Q_ALWAYS_INLINE std::uint64_t Of(const PhraseMaker& maker, qsizetype entry)
    {
        if (maker.Selection() != m_loaded) {
            m_pieces.clear();
            for (const QStringView piece : maker.Pieces())
                m_pieces.push_back(Poly::Of(piece));
            m_loaded = maker.Selection();
        }
        const Poly* piece = m_pieces.data();
        const Poly* const end = piece + m_pieces.size();
        std::uint64_t h = piece->value;
        if (++piece != end) {
            const Poly& region = m_regions[size_t(entry)];
            for (; piece != end; ++piece)
                h = (h * region.scale + region.value) * piece->scale + piece->value;
        }
        // Mixed, so that both ends of the hash depend on every unit.
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93ull;
        return h ^ (h >> 29);
    }

private:
    struct Poly {
        static constexpr std::uint64_t kBase = 0x9E3779B97F4A7C15ull;
        std::uint64_t value = 0;
        std::uint64_t scale = 1; // kBase to the power of the length

        static Poly Of(QStringView text)
        {
            Poly p;
            for (const QChar c : text) {
                p.value = p.value * kBase + c.unicode();
                p.scale *= kBase;
            }
            return p;
        }
    };

    std::vector<Poly> m_regions;
    std::vector<Poly> m_pieces;
    std::uint64_t m_loaded = 0;
};

// Numbers the places of a run keyword by keyword, template by template, with room for the most
// entries a template yields, so that a number tells its keyword, template and entry again.
struct PlaceNumbers {
    PlaceNumbers(const std::vector<QString>& stripped, const RegionChoice& region)
        : perTemplate(
              std::uint64_t(std::max<qsizetype>(PhraseMaker(stripped, region).Regions(), 1)))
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
        limit = std::uint64_t(keywords) * perKeyword;
        return keywords == 0 || limit / std::uint64_t(keywords) == perKeyword;
    }

    std::uint64_t perTemplate;
    std::uint64_t perKeyword;
};

// A maker that selects the place it is asked for, keeping its selection while the keyword and
// template stay the same.
class PlaceMaker {
public:
    PlaceMaker(const QStringList& keywords, const std::vector<QString>& stripped,
               const RegionChoice& region, const PlaceNumbers& places)
        : m_keywords(keywords)
        , m_places(places)
        , m_maker(stripped, region)
    {
    }

    // Selects the place's keyword and template; returns its entry.
    qsizetype At(std::uint64_t place)
    {
        Select(qsizetype(place / m_places.perKeyword),
               qsizetype(place % m_places.perKeyword / m_places.perTemplate));
        return qsizetype(place % m_places.perTemplate);
    }
    void Select(qsizetype keyword, qsizetype templ)
    {
        const std::uint64_t selection = m_places.Of(keyword, templ, 0);
        if (selection != m_selected) {
            m_maker.Select(m_keywords[keyword], templ);
            m_selected = selection;
        }
    }
    PhraseMaker& Maker() { return m_maker; }

private:
    const QStringList& m_keywords;
    const PlaceNumbers& m_places;
    PhraseMaker m_maker;
    std::uint64_t m_selected = ~std::uint64_t(0);
};

RowOrigin OriginOf(const PhraseMaker& maker, qsizetype keyword, qsizetype templ, qsizetype entry)
{
    return {std::uint32_t(keyword), std::uint32_t(templ), maker.RegionOf(entry)};
}

// The phrases of a run without repeats, each handed to handOn(maker, keyword, template, entry)
// with maker selected for it. An index of the places of the phrases kept so far tells the repeats:
// a phrase's hash comes from its pieces', and an earlier phrase is compared where its pieces stand,
// so the run neither holds a copy of what it yielded nor builds a phrase to look it up. The index
// slots of a selection's phrases are asked for together before the first lookup, instead of each
// lookup waiting on its own.
template <typename Slot, typename HandOn>
ExpansionEngine::Outcome
GenerateUniqueIn(const QStringList& keywords, const std::vector<QString>& stripped,
                 const RegionChoice& region, HandOn&& handOn, std::stop_token stop,
                 const ExpansionOptions& options, const PlaceNumbers& places,
                 std::uint64_t placeLimit, std::uint64_t mostKept)
{
    using Outcome = ExpansionEngine::Outcome;
    PlaceMaker recall(keywords, stripped, region, places); // the earlier phrases compared
    PhraseHashes hashes(recall.Maker());
    PhraseHashes recallHashes(recall.Maker());
    PhraseIndex<Slot> kept(placeLimit);
    const auto hashAt = [&](std::uint64_t place) {
        const qsizetype entry = recall.At(place);
        return recallHashes.Of(recall.Maker(), entry);
    };
    if (!kept.Reserve(mostKept, hashAt))
        return Outcome::SinkRefused;

    std::vector<std::uint64_t> selectionHashes(size_t(places.perTemplate));
    return Expand(
        keywords, stripped, region,
        [&](PhraseMaker& maker, qsizetype keyword, qsizetype templ, qsizetype n) {
            const std::uint64_t first = places.Of(keyword, templ, 0);
            for (qsizetype e = 0; e < n; ++e) {
                selectionHashes[size_t(e)] = hashes.Of(maker, e);
                kept.Prefetch(selectionHashes[size_t(e)]);
            }
            for (qsizetype e = 0; e < n; ++e) {
                if (maker.TooLong(e, options.maxLength))
                    continue;
                // Room was made for every phrase the run may keep; this holds if that fell short.
                if (kept.Full() && !kept.Reserve(kept.Size() + 1, hashAt))
                    return false;
                const auto isAt = [&](std::uint64_t earlier) {
                    const qsizetype at = recall.At(earlier);
                    return recall.Maker().Matches(at, maker.Make(e));
                };
                if (kept.Insert(selectionHashes[size_t(e)], first + std::uint64_t(e), isAt) &&
                    !handOn(maker, keyword, templ, e))
                    return false;
            }
            return true;
        },
        stop, [] { return true; });
}

// Runs GenerateUniqueIn with the index's smaller slots when the places of the run fit them, and
// room for every phrase the run may keep.
template <typename HandOn>
ExpansionEngine::Outcome GenerateUnique(const QStringList& keywords, const QStringList& templates,
                                        const std::vector<QString>& stripped,
                                        const RegionChoice& region, HandOn&& handOn,
                                        std::stop_token stop, const ExpansionOptions& options)
{
    const PlaceNumbers places(stripped, region);
    std::uint64_t placeLimit = 0;
    if (!places.Limit(keywords.size(), placeLimit))
        return ExpansionEngine::Outcome::SinkRefused;
    const std::uint64_t mostKept =
        ExpansionEngine::Measure(keywords, templates, region, options).results;
    if (PhraseIndex<std::uint32_t>::Fits(placeLimit)) {
        return GenerateUniqueIn<std::uint32_t>(keywords, stripped, region, handOn, stop, options,
                                               places, placeLimit, mostKept);
    }
    if (PhraseIndex<std::uint64_t>::Fits(placeLimit)) {
        return GenerateUniqueIn<std::uint64_t>(keywords, stripped, region, handOn, stop, options,
                                               places, placeLimit, mostKept);
    }
    return ExpansionEngine::Outcome::SinkRefused;
}

} // namespace

ExpansionEngine::Outcome ExpansionEngine::Generate(const QStringList& keywords,
                                                   const QStringList& templates,
                                                   const RegionChoice& region, const Sink& sink,
                                                   std::stop_token stop, const Options& options)
{
    const std::vector<QString> stripped = StripSeparators(templates);
    if (options.dedupe) {
        return GenerateUnique(
            keywords, templates, stripped, region,
            [&](PhraseMaker& maker, qsizetype, qsizetype, qsizetype entry) {
                return sink(maker.Make(entry));
            },
            stop, options);
    }
    return Expand(
        keywords, stripped, region,
        [&](PhraseMaker& maker, qsizetype, qsizetype, qsizetype n) {
            for (qsizetype e = 0; e < n; ++e) {
                if (!maker.TooLong(e, options.maxLength) && !sink(maker.Make(e)))
                    return false;
            }
            return true;
        },
        stop, [] { return true; });
}

ExpansionEngine::Outcome ExpansionEngine::Write(const QStringList& keywords,
                                                const QStringList& templates,
                                                const RegionChoice& region, ExportWriter& writer,
                                                const Options& options, std::stop_token stop)
{
    const std::vector<QString> stripped = StripSeparators(templates);
    PhraseBytes bytes(writer, PhraseMaker(stripped, region));
    if (options.dedupe) {
        return GenerateUnique(
            keywords, templates, stripped, region,
            [&](PhraseMaker& maker, qsizetype, qsizetype, qsizetype entry) {
                return bytes(maker, entry);
            },
            stop, options);
    }
    return Expand(
        keywords, stripped, region,
        [&](PhraseMaker& maker, qsizetype, qsizetype, qsizetype n) {
            for (qsizetype e = 0; e < n; ++e) {
                if (!maker.TooLong(e, options.maxLength))
                    bytes(maker, e);
            }
            return true;
        },
        stop, [] { return true; });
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
    results.SetNames(OriginNames::Of(keywords, templates, region));
    // Repeats are dropped a keyword's phrases at a time, right after they were made, so the
    // lookups of a block are fetched ahead together.
    qsizetype blockStart = results.Size();
    const Outcome outcome = Expand(
        keywords, StripSeparators(templates), region,
        [&](PhraseMaker& maker, qsizetype keyword, qsizetype templ, qsizetype n) {
            for (qsizetype e = 0; e < n; ++e) {
                if (!maker.TooLong(e, options.maxLength) &&
                    !results.Append(maker.Make(e), OriginOf(maker, keyword, templ, e)))
                    return false;
            }
            return true;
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

ExpansionEngine::Outcome
ExpansionEngine::GenerateWithOrigins(const QStringList& keywords, const QStringList& templates,
                                     const RegionChoice& region, const OriginSink& sink,
                                     const Options& options, std::stop_token stop)
{
    const std::vector<QString> stripped = StripSeparators(templates);
    const PlaceNumbers places(stripped, region);
    const auto handOn = [&](PhraseMaker& maker, qsizetype keyword, qsizetype templ,
                            qsizetype entry) {
        return sink(maker.Make(entry), OriginOf(maker, keyword, templ, entry),
                    places.Of(keyword, templ, entry));
    };
    if (options.dedupe)
        return GenerateUnique(keywords, templates, stripped, region, handOn, stop, options);
    return Expand(
        keywords, stripped, region,
        [&](PhraseMaker& maker, qsizetype keyword, qsizetype templ, qsizetype n) {
            for (qsizetype e = 0; e < n; ++e) {
                if (!maker.TooLong(e, options.maxLength) && !handOn(maker, keyword, templ, e))
                    return false;
            }
            return true;
        },
        stop, [] { return true; });
}

struct PhraseRecall::Inputs {
    Inputs(const QStringList& keywords, const QStringList& templates, const RegionChoice& region)
        : keywords(keywords)
        , stripped(StripSeparators(templates))
        , region(region)
        , places(stripped, region)
        , maker(this->keywords, stripped, this->region, places)
    {
    }

    const QStringList keywords;
    const std::vector<QString> stripped;
    const RegionChoice region;
    const PlaceNumbers places;
    PlaceMaker maker;
};

PhraseRecall::PhraseRecall(const QStringList& keywords, const QStringList& templates,
                           const RegionChoice& region)
    : m_inputs(std::make_unique<Inputs>(keywords, templates, region))
{
}

PhraseRecall::~PhraseRecall() = default;

QStringView PhraseRecall::At(std::uint64_t token, RowOrigin& origin)
{
    PlaceMaker& recall = m_inputs->maker;
    const qsizetype entry = recall.At(token);
    const PlaceNumbers& places = m_inputs->places;
    origin = OriginOf(recall.Maker(), qsizetype(token / places.perKeyword),
                      qsizetype(token % places.perKeyword / places.perTemplate), entry);
    return recall.Maker().Make(entry);
}

std::uint64_t PhraseRecall::TokenLimit() const
{
    std::uint64_t limit = 0;
    return m_inputs->places.Limit(m_inputs->keywords.size(), limit) ? limit : ~std::uint64_t(0);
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
    const QStringList* regionList = ExpansionEngine::RegionListOf(region);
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
