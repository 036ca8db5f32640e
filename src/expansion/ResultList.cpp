#include "ResultList.h"

#include <new>

void ResultList::Clear()
{
    m_text = {};
    m_ends = {};
}

void ResultList::Reserve(qsizetype phrases, qsizetype characters)
{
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
