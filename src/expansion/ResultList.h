#pragma once

#include "OriginNames.h"
#include "PhraseIndex.h"
#include "RowOrigin.h"

#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

// Every generated phrase, in generation order, in one compact buffer: a run of hundreds of
// thousands of phrases costs its text plus eight bytes a phrase, not a fixed slot per row. The
// eight bytes hold where the phrase ends and where it came from: its region, and its keyword and
// template as a number into a small table of the run's keyword and template pairs.
class ResultList {
public:
    // Rows show, copy and export at most this many characters of a phrase.
    static constexpr qsizetype kRowTextMax = 511;
    // What one run may hold, so that a huge run is refused with a message before it exhausts
    // memory: 20 million rows, 256 Mi characters (512 MiB) of text.
    static constexpr std::uint64_t kMaxPhrases = 20'000'000;
    static constexpr std::uint64_t kMaxCharacters = std::uint64_t(256) << 20;
    // The most entries a region list may have for the rows to tell which one a phrase took.
    static constexpr int kMaxRegionEntries = 1021;
    static bool CanHold(std::uint64_t phrases, std::uint64_t characters)
    {
        return phrases <= kMaxPhrases && characters <= kMaxCharacters;
    }

    void Clear();
    void Reserve(qsizetype phrases, qsizetype characters);

    // False, with the list unchanged, when the phrase cannot be held (out of memory or past the
    // limits above).
    bool Append(QStringView phrase, const RowOrigin& origin = {}) noexcept;

    // Drops every phrase from row first on that equals an earlier one (one kept by an earlier
    // call, or an earlier row of this block), keeping the first; the rows that stay move down.
    // The phrases themselves are the only copy: an index of row numbers finds the equal ones.
    // It works on a block of rows at a time, so that the lookups are fetched together instead
    // of waiting on each in turn.
    void DedupeFrom(qsizetype first);
    // Frees the index of DedupeFrom once the list is complete.
    void ReleaseUniqueIndex();

    qsizetype Size() const { return qsizetype(m_rows.size()); }
    bool IsEmpty() const { return m_rows.empty(); }
    QStringView At(qsizetype i) const;
    RowOrigin OriginAt(qsizetype i) const;
    // The texts the origins point into: the inputs of the run that made the rows.
    const OriginNames& Names() const { return m_names; }
    void SetNames(OriginNames names) { m_names = std::move(names); }
    // The phrase as its row shows it.
    QStringView RowText(qsizetype i) const { return RowText(At(i)); }
    static QStringView RowText(QStringView phrase);

    // The hash DedupeFrom looks phrases up by.
    static std::uint64_t Hash(QStringView phrase);

    // Row texts of the given rows (ascending); rows past the end are passed over.
    QStringList PickRows(const std::vector<int>& rows) const;

    // A copy without the given rows (ascending), the others in order.
    ResultList Without(const std::vector<int>& rows) const;

    // Bytes the origins cost beyond the rows: the table of keyword and template pairs.
    std::size_t OriginTableBytes() const { return m_pairs.capacity() * sizeof(Pair); }

private:
    // A row: the end of its phrase in m_text, its region + 2 (0: none, 1: the single region),
    // then its pair's number in m_pairs.
    static constexpr int kEndBits = 29;
    static constexpr int kRegionBits = 10;
    static constexpr int kPairBits = 64 - kEndBits - kRegionBits;
    static_assert(kMaxCharacters < (std::uint64_t(1) << kEndBits), "a phrase end must fit");
    static_assert(kMaxRegionEntries + 2 < (1 << kRegionBits), "a region entry must fit");
    static constexpr std::uint64_t kEndMask = (std::uint64_t(1) << kEndBits) - 1;
    static constexpr std::uint64_t kMaxPairs = std::uint64_t(1) << kPairBits;

    struct Pair {
        std::uint32_t keyword;
        std::uint32_t templ;
    };

    std::uint64_t End(qsizetype i) const { return m_rows[size_t(i)] & kEndMask; }
    std::uint64_t Begin(qsizetype i) const { return i == 0 ? 0 : End(i - 1); }

    std::vector<char16_t> m_text;
    std::vector<std::uint64_t> m_rows;
    std::vector<Pair> m_pairs;
    OriginNames m_names;
    // Rows that DedupeFrom kept, by their row numbers.
    PhraseIndex<std::uint32_t> m_unique{kMaxPhrases};
    static_assert(PhraseIndex<std::uint32_t>::Fits(kMaxPhrases), "row numbers must fit a slot");
    std::vector<std::uint64_t> m_blockHashes; // scratch of DedupeFrom
    std::size_t m_reservedPhrases = 0;
};
