#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <exception>
#include <limits>
#include <vector>

// Which phrases were seen, holding none of their text: a slot holds a token that the owner turns
// back into its phrase (a row number, a place in a run) and, above it, bits of the phrase's hash
// (the owner's), so that a probe compares phrases only when those bits agree. Open addressing over
// a power of two of slots, at most 70 % full. Slot is std::uint32_t or std::uint64_t.
template <typename Slot> class PhraseIndex {
public:
    static constexpr int kSlotBits = std::numeric_limits<Slot>::digits;
    // Fewer hash bits in a slot make a probe compare phrases too often.
    static constexpr int kMinTagBits = 7;

    // True when tokens below tokenLimit leave a slot enough bits of the hash.
    static constexpr bool Fits(std::uint64_t tokenLimit)
    {
        return std::bit_width(tokenLimit) + kMinTagBits <= kSlotBits;
    }

    // Tokens are below tokenLimit, which must fit (see Fits).
    explicit PhraseIndex(std::uint64_t tokenLimit)
        : m_tokenBits(std::bit_width(tokenLimit))
        , m_tokenMask((Slot(1) << m_tokenBits) - 1)
    {
    }

    std::uint64_t Size() const { return m_size; }
    // True when one more phrase needs a Reserve first.
    bool Full() const { return m_size >= m_room; }

    // Makes room for entries phrases; growing, the index at least doubles, and hashOf(token)
    // gives the hashes of the phrases it holds. False, with the index unchanged, when there is no
    // memory for it.
    template <typename HashOf> bool Reserve(std::uint64_t entries, HashOf&& hashOf)
    {
        if (!m_slots.empty() && entries * 10 <= std::uint64_t(m_slots.size()) * 7)
            return true;
        entries = std::max(entries, 2 * m_size);
        if (entries > std::uint64_t(1) << 58)
            return false;
        std::size_t capacity = 16;
        while (capacity * 7 < entries * 10)
            capacity *= 2;
        try {
            std::vector<Slot> old(capacity, 0);
            m_slots.swap(old);
            m_mask = m_slots.size() - 1;
            m_room = std::uint64_t(m_slots.size()) * 7 / 10;
            const std::size_t mask = m_mask;
            for (const Slot slot : old) {
                if (slot == 0)
                    continue;
                std::size_t s = std::size_t(hashOf(Token(slot))) & mask;
                while (m_slots[s] != 0)
                    s = (s + 1) & mask;
                m_slots[s] = slot;
            }
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }

    // Asks for the slot a lookup of hash starts at, so that it is at hand when the lookup runs.
    void Prefetch(std::uint64_t hash) const
    {
        __builtin_prefetch(m_slots.data() + (std::size_t(hash) & m_mask));
    }

    // Adds a phrase of the given hash under token unless an equal phrase is there already; true
    // when it was added. isAt(token) tells whether the phrase of an earlier token equals it. Room
    // for it must have been reserved.
    template <typename IsAt> bool Insert(std::uint64_t hash, std::uint64_t token, IsAt&& isAt)
    {
        // The top bits of the hash: the slot's place comes from the bottom ones.
        const Slot tag = Slot(hash >> (64 - kSlotBits + m_tokenBits)) << m_tokenBits;
        std::size_t s = std::size_t(hash) & m_mask;
        for (; m_slots[s] != 0; s = (s + 1) & m_mask) {
            const Slot slot = m_slots[s];
            if ((slot & ~m_tokenMask) == tag && isAt(Token(slot)))
                return false;
        }
        m_slots[s] = tag | Slot(token + 1);
        ++m_size;
        return true;
    }

    // Empties the index, keeping its room.
    void Forget()
    {
        std::fill(m_slots.begin(), m_slots.end(), Slot(0));
        m_size = 0;
    }

    void Clear()
    {
        m_slots = {};
        m_mask = 0;
        m_room = 0;
        m_size = 0;
    }

private:
    std::uint64_t Token(Slot slot) const { return std::uint64_t(slot & m_tokenMask) - 1; }

    int m_tokenBits;
    Slot m_tokenMask;
    std::vector<Slot> m_slots; // token + 1 below m_tokenBits (0: free), hash bits above
    std::size_t m_mask = 0;    // m_slots.size() - 1
    std::uint64_t m_room = 0;  // phrases it holds at most, 70 % of the slots
    std::uint64_t m_size = 0;
};
