#include "ResultList.h"

#include <limits>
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
    if (m_ends.size() >= size_t(std::numeric_limits<int>::max()))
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

QStringList ResultList::PickRows(const std::function<bool(qsizetype)>& ticked) const
{
    QStringList picked;
    for (qsizetype i = 0; i < Size(); ++i) {
        if (ticked(i))
            picked.append(RowText(i).toString());
    }
    return picked;
}

void ResultList::Filter(const std::function<bool(qsizetype)>& keep)
{
    std::vector<char16_t> text;
    std::vector<std::uint64_t> ends;
    text.reserve(m_text.size());
    for (qsizetype i = 0; i < Size(); ++i) {
        if (!keep(i))
            continue;
        const QStringView phrase = At(i);
        text.insert(text.end(), phrase.utf16(), phrase.utf16() + phrase.size());
        ends.push_back(text.size());
    }
    m_text = std::move(text);
    m_ends = std::move(ends);
}
