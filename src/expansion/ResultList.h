#pragma once

#include "PhraseIndex.h"

#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

// Every generated phrase, in generation order, in one compact buffer: a run of hundreds of
// thousands of phrases costs its text plus eight bytes a phrase, not a fixed slot per row.
class ResultList {
public:
    // Rows show, copy and export at most this many characters of a phrase.
    static constexpr qsizetype kRowTextMax = 511;
    // What one run may hold, so that a huge run is refused with a message before it exhausts
    // memory: 20 million rows, 256 Mi characters (512 MiB) of text.
    static constexpr std::uint64_t kMaxPhrases = 20'000'000;
    static constexpr std::uint64_t kMaxCharacters = std::uint64_t(256) << 20;
    static bool CanHold(std::uint64_t phrases, std::uint64_t characters)
    {
        return phrases <= kMaxPhrases && characters <= kMaxCharacters;
    }

    void Clear();
    void Reserve(qsizetype phrases, qsizetype characters);

    // False, with the list unchanged, when the phrase cannot be held (out of memory or past the
    // limits above).
    bool Append(QStringView phrase) noexcept;

    // Drops every phrase from row first on that equals an earlier one (one kept by an earlier
    // call, or an earlier row of this block), keeping the first; the rows that stay move down.
    // The phrases themselves are the only copy: an index of row numbers finds the equal ones.
    // It works on a block of rows at a time, so that the lookups are fetched together instead
    // of waiting on each in turn.
    void DedupeFrom(qsizetype first);
    // Frees the index of DedupeFrom once the list is complete.
    void ReleaseUniqueIndex();

    qsizetype Size() const { return qsizetype(m_ends.size()); }
    bool IsEmpty() const { return m_ends.empty(); }
    QStringView At(qsizetype i) const;
    // The phrase as its row shows it.
    QStringView RowText(qsizetype i) const { return RowText(At(i)); }
    static QStringView RowText(QStringView phrase);

    // Row texts of the given rows (ascending); rows past the end are passed over.
    QStringList PickRows(const std::vector<int>& rows) const;

    // A copy without the given rows (ascending), the others in order.
    ResultList Without(const std::vector<int>& rows) const;

private:
    static std::uint64_t Hash(QStringView phrase);

    std::vector<char16_t> m_text;
    std::vector<std::uint64_t> m_ends;
    // Rows that DedupeFrom kept, by their row numbers.
    PhraseIndex<std::uint32_t> m_unique{kMaxPhrases};
    static_assert(PhraseIndex<std::uint32_t>::Fits(kMaxPhrases), "row numbers must fit a slot");
    std::vector<std::uint64_t> m_blockHashes; // scratch of DedupeFrom
    std::size_t m_reservedPhrases = 0;
};
