#include "ResultList.h"

#include <QHash>

#include <algorithm>
#include <new>

void ResultList::Clear()
{
    m_text = {};
    m_ends = {};
    ReleaseUniqueIndex();
}

void ResultList::Reserve(qsizetype phrases, qsizetype characters)
{
    m_reservedPhrases = size_t(std::max<qsizetype>(phrases, 0));
    try {
        m_ends.reserve(size_t(phrases));
        m_text.reserve(size_t(characters));
    } catch (const std::exception&) {
        // Only a hint: Append reports what really cannot be held.
    }
}

bool ResultList::Append(QStringView phrase) noexcept
{
    if (!CanHold(m_ends.size() + 1, m_text.size() + size_t(phrase.size())))
        return false;
    const size_t oldSize = m_text.size();
    try {
        m_text.insert(m_text.end(), phrase.utf16(), phrase.utf16() + phrase.size());
        m_ends.push_back(m_text.size());
    } catch (const std::exception&) {
        m_text.resize(oldSize);
        return false;
    }
    return true;
}

void ResultList::ReleaseUniqueIndex()
{
    m_index = {};
    m_indexed = 0;
}

std::size_t ResultList::Slot(QStringView phrase) const
{
    return std::size_t(qHash(phrase)) & (m_index.size() - 1);
}

bool ResultList::GrowIndex()
{
    // Sized from the expected count when known, so a run rarely grows it.
    std::size_t wanted = std::max<std::size_t>(16, std::max(m_reservedPhrases, m_indexed * 2));
    std::size_t capacity = 16;
    while (capacity * 7 < wanted * 10)
        capacity *= 2;
    if (capacity <= m_index.size())
        capacity = m_index.size() * 2;
    try {
        std::vector<std::uint32_t> index(capacity, 0);
        m_index.swap(index);
        for (std::uint32_t row : index) {
            if (row == 0)
                continue;
            std::size_t s = Slot(At(row - 1));
            while (m_index[s] != 0)
                s = (s + 1) & (m_index.size() - 1);
            m_index[s] = row;
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

ResultList::Added ResultList::AppendUnique(QStringView phrase) noexcept
{
    if ((m_indexed + 1) * 10 > m_index.size() * 7 && !GrowIndex())
        return Added::Refused;
    std::size_t s = Slot(phrase);
    for (; m_index[s] != 0; s = (s + 1) & (m_index.size() - 1)) {
        if (At(m_index[s] - 1) == phrase)
            return Added::Duplicate;
    }
    if (!Append(phrase))
        return Added::Refused;
    m_index[s] = std::uint32_t(m_ends.size());
    ++m_indexed;
    return Added::Yes;
}

QStringView ResultList::At(qsizetype i) const
{
    const std::uint64_t begin = i == 0 ? 0 : m_ends[size_t(i - 1)];
    return QStringView(m_text.data() + begin, qsizetype(m_ends[size_t(i)] - begin));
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
    kept.m_ends.reserve(m_ends.size());
    auto dropped = rows.begin();
    for (qsizetype i = 0; i < Size(); ++i) {
        while (dropped != rows.end() && *dropped < i)
            ++dropped;
        if (dropped != rows.end() && *dropped == i)
            continue;
        const QStringView phrase = At(i);
        kept.m_text.insert(kept.m_text.end(), phrase.utf16(), phrase.utf16() + phrase.size());
        kept.m_ends.push_back(kept.m_text.size());
    }
    return kept;
}
