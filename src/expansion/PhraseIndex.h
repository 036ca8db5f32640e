#pragma once

#include <QStringView>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <vector>

// Which phrases were seen, holding none of their text: a slot holds a token that the owner turns
// back into its phrase (a row number, a place in a run) and, above it, bits of the phrase's hash,
// so that a probe compares phrases only when those bits agree. Open addressing over a power of two
// of slots, at most 70 % full. Slot is std::uint32_t or std::uint64_t.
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

    // A multiply-and-fold hash over eight bytes at a time: phrases are short, and this runs for
    // every phrase of a run that drops repeats.
    static std::uint64_t Hash(QStringView phrase)
    {
        constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
        const auto* bytes = reinterpret_cast<const unsigned char*>(phrase.utf16());
        const std::size_t n = std::size_t(phrase.size()) * 2;
        std::uint64_t h = n * kMultiplier;
        const auto mix = [&h](std::uint64_t chunk) {
            h = (h ^ chunk) * kMultiplier;
            h ^= h >> 32;
        };
        if (n >= 8) {
            std::uint64_t chunk;
            for (std::size_t at = 0; at + 8 < n; at += 8) {
                std::memcpy(&chunk, bytes + at, 8);
                mix(chunk);
            }
            // The last eight bytes, overlapping the chunk before when the length is not a
            // multiple of eight; the length is in the hash already.
            std::memcpy(&chunk, bytes + n - 8, 8);
            mix(chunk);
        } else {
            std::uint64_t tail = 0; // at most three UTF-16 units
            for (std::size_t i = 0; i < n; ++i)
                tail |= std::uint64_t(bytes[i]) << (8 * i);
            mix(tail);
        }
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        return h ^ (h >> 32);
    }

    // Tokens are below tokenLimit, which must fit (see Fits).
    explicit PhraseIndex(std::uint64_t tokenLimit)
        : m_tokenBits(std::bit_width(tokenLimit))
        , m_tokenMask((Slot(1) << m_tokenBits) - 1)
    {
    }

    std::uint64_t Size() const { return m_size; }

    // Makes room for entries phrases; growing, the index at least doubles, and phraseOf(token)
    // gives the phrases it holds. False, with the index unchanged, when there is no memory for it.
    template <typename PhraseOf> bool Reserve(std::uint64_t entries, PhraseOf&& phraseOf)
    {
        if (entries * 10 <= std::uint64_t(m_slots.size()) * 7)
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
            const std::size_t mask = m_slots.size() - 1;
            for (const Slot slot : old) {
                if (slot == 0)
                    continue;
                std::size_t s = std::size_t(Hash(phraseOf(Token(slot)))) & mask;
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
        __builtin_prefetch(m_slots.data() + (std::size_t(hash) & (m_slots.size() - 1)));
    }

    // Adds phrase, of the given hash, under token unless an equal phrase is there already; true
    // when it was added. isAt(token, phrase) tells whether the phrase of a token equals phrase.
    // Room for it must have been reserved.
    template <typename IsAt>
    bool Insert(QStringView phrase, std::uint64_t hash, std::uint64_t token, IsAt&& isAt)
    {
        // The top bits of the hash: the slot's place comes from the bottom ones.
        const Slot tag = Slot(hash >> (64 - kSlotBits + m_tokenBits)) << m_tokenBits;
        const std::size_t mask = m_slots.size() - 1;
        std::size_t s = std::size_t(hash) & mask;
        for (; m_slots[s] != 0; s = (s + 1) & mask) {
            const Slot slot = m_slots[s];
            if ((slot & ~m_tokenMask) == tag && isAt(Token(slot), phrase))
                return false;
        }
        m_slots[s] = tag | Slot(token + 1);
        ++m_size;
        return true;
    }

    void Clear()
    {
        m_slots = {};
        m_size = 0;
    }

private:
    std::uint64_t Token(Slot slot) const { return std::uint64_t(slot & m_tokenMask) - 1; }

    int m_tokenBits;
    Slot m_tokenMask;
    std::vector<Slot> m_slots; // token + 1 below m_tokenBits (0: free), hash bits above
    std::uint64_t m_size = 0;
};
