#include "ResultList.h"

#include <algorithm>
#include <cstring>
#include <new>

void ResultList::Clear()
{
    m_text = {};
    m_rows = {};
    m_pairs = {};
    m_names = {};
    ReleaseUniqueIndex();
}

void ResultList::Reserve(qsizetype phrases, qsizetype characters)
{
    m_reservedPhrases = size_t(std::max<qsizetype>(phrases, 0));
    try {
        m_rows.reserve(size_t(phrases));
        m_text.reserve(size_t(characters));
    } catch (const std::exception&) {
        // Only a hint: Append reports what really cannot be held.
    }
}

bool ResultList::Append(QStringView phrase, const RowOrigin& origin) noexcept
{
    if (!CanHold(m_rows.size() + 1, m_text.size() + size_t(phrase.size())) ||
        origin.region < RowOrigin::kSingleRegion || origin.region > kMaxRegionEntries)
        return false;
    // Rows of a keyword and template follow one another, so a pair is added only when the
    // last one differs.
    const bool newPair = m_pairs.empty() || m_pairs.back().keyword != origin.keyword ||
                         m_pairs.back().templ != origin.templ;
    if (newPair && m_pairs.size() == kMaxPairs)
        return false;
    const size_t oldSize = m_text.size();
    bool pairAdded = false;
    try {
        if (newPair) {
            m_pairs.push_back({origin.keyword, origin.templ});
            pairAdded = true;
        }
        m_text.insert(m_text.end(), phrase.utf16(), phrase.utf16() + phrase.size());
        m_rows.push_back(std::uint64_t(m_text.size()) |
                         std::uint64_t(origin.region + 2) << kEndBits |
                         std::uint64_t(m_pairs.size() - 1) << (kEndBits + kRegionBits));
    } catch (const std::exception&) {
        m_text.resize(oldSize);
        if (pairAdded)
            m_pairs.pop_back();
        return false;
    }
    return true;
}

void ResultList::ReleaseUniqueIndex()
{
    m_unique.Clear();
    m_blockHashes = {};
}

std::uint64_t ResultList::Hash(QStringView phrase)
{
    // A multiply-and-fold hash over eight bytes at a time: phrases are short, and this runs for
    // every phrase of a run that drops repeats.
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(phrase.utf16());
    std::size_t n = std::size_t(phrase.size()) * 2;
    std::uint64_t h = n * kMultiplier;
    for (; n >= 8; n -= 8, bytes += 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, bytes, 8);
        h = (h ^ chunk) * kMultiplier;
        h ^= h >> 32;
    }
    // The rest is at most three UTF-16 units; read one at a time, not through a call.
    std::uint64_t tail = 0;
    for (std::size_t i = 0; i < n; ++i)
        tail |= std::uint64_t(bytes[i]) << (8 * i);
    h = (h ^ tail) * kMultiplier;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

void ResultList::DedupeFrom(qsizetype first)
{
    const qsizetype last = Size();
    if (first >= last)
        return;
    const std::size_t block = std::size_t(last - first);
    // Sized from the expected count when known, so a run rarely grows it.
    const auto rowHash = [this](std::uint64_t row) { return Hash(At(qsizetype(row))); };
    if (!m_unique.Reserve(std::max<std::uint64_t>(m_unique.Size() + block, m_reservedPhrases),
                          rowHash)) {
        // Without room for the index the block stays as it is, repeats included.
        return;
    }
    try {
        m_blockHashes.resize(block);
    } catch (const std::exception&) {
        return;
    }
    // The block's slots are asked for while its hashes are made, so they are at hand when the
    // lookups run.
    for (std::size_t i = 0; i < block; ++i) {
        m_blockHashes[i] = Hash(At(first + qsizetype(i)));
        m_unique.Prefetch(m_blockHashes[i]);
    }

    qsizetype kept = first;
    std::size_t textEnd = std::size_t(Begin(first));
    std::size_t begin = textEnd;
    for (std::size_t i = 0; i < block; ++i) {
        const qsizetype row = first + qsizetype(i);
        // The phrase still stands where it was appended, at or after where it will go; the rows
        // before kept already stand where they go (and their ends are the moved ones).
        const std::size_t end = std::size_t(End(row));
        const std::size_t length = end - begin;
        const QStringView phrase(m_text.data() + begin, qsizetype(length));
        const bool added =
            m_unique.Insert(m_blockHashes[i], std::uint64_t(kept), [&](std::uint64_t earlier) {
                return At(qsizetype(earlier)) == phrase;
            });
        const std::uint64_t origin = m_rows[size_t(row)] & ~kEndMask;
        begin = end;
        if (!added)
            continue;
        if (textEnd != end - length)
            std::memmove(m_text.data() + textEnd, m_text.data() + end - length,
                         length * sizeof(char16_t));
        textEnd += length;
        m_rows[size_t(kept)] = origin | textEnd;
        ++kept;
    }
    m_rows.resize(size_t(kept));
    m_text.resize(textEnd);
}

QStringView ResultList::At(qsizetype i) const
{
    const std::uint64_t begin = Begin(i);
    return QStringView(m_text.data() + begin, qsizetype(End(i) - begin));
}

RowOrigin ResultList::OriginAt(qsizetype i) const
{
    const std::uint64_t row = m_rows[size_t(i)];
    const Pair& pair = m_pairs[size_t(row >> (kEndBits + kRegionBits))];
    return {pair.keyword, pair.templ, int((row >> kEndBits) & ((1u << kRegionBits) - 1)) - 2};
}

QStringView ResultList::RowText(QStringView phrase)
{
    return phrase.size() > kRowTextMax ? phrase.first(kRowTextMax) : phrase;
}

QStringList ResultList::PickRows(const std::vector<int>& rows) const
{
    QStringList picked;
    picked.reserve(qsizetype(rows.size()));
    for (int row : rows) {
        if (row >= 0 && row < Size())
            picked.append(RowText(row).toString());
    }
    return picked;
}

ResultList ResultList::Without(const std::vector<int>& rows) const
{
    ResultList kept;
    kept.m_text.reserve(m_text.size());
    kept.m_rows.reserve(m_rows.size());
    kept.m_pairs = m_pairs;
    kept.m_names = m_names;
    auto dropped = rows.begin();
    for (qsizetype i = 0; i < Size(); ++i) {
        while (dropped != rows.end() && *dropped < i)
            ++dropped;
        if (dropped != rows.end() && *dropped == i)
            continue;
        const QStringView phrase = At(i);
        kept.m_text.insert(kept.m_text.end(), phrase.utf16(), phrase.utf16() + phrase.size());
        kept.m_rows.push_back((m_rows[size_t(i)] & ~kEndMask) | kept.m_text.size());
    }
    return kept;
}
