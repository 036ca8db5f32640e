#pragma once

#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <vector>

// Every generated phrase, in generation order, in one compact buffer: a run of hundreds of
// thousands of phrases costs its text plus eight bytes a phrase, not a fixed slot per row.
class ResultList {
public:
    // Rows show, copy and export at most this many characters of a phrase.
    static constexpr qsizetype kRowTextMax = 511;

    void Clear();
    void Reserve(qsizetype phrases, qsizetype characters);

    // False, with the list unchanged, when the phrase cannot be held (out of memory or more
    // rows than a list can show).
    bool Append(QStringView phrase) noexcept;

    qsizetype Size() const { return qsizetype(m_ends.size()); }
    bool IsEmpty() const { return m_ends.empty(); }
    QStringView At(qsizetype i) const;
    // The phrase as its row shows it.
    QStringView RowText(qsizetype i) const { return RowText(At(i)); }
    static QStringView RowText(QStringView phrase);

    // Row texts of the rows for which ticked(row) holds, in row order.
    QStringList PickRows(const std::function<bool(qsizetype)>& ticked) const;

    // Keeps only the rows for which keep(row) holds, in order.
    void Filter(const std::function<bool(qsizetype)>& keep);

private:
    std::vector<char16_t> m_text;
    std::vector<std::uint64_t> m_ends;
};
