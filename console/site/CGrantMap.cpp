#include "console/site/CGrantMap.h"

#include "platform/archive/Archive.h"
#include "platform/base/Check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <span>

namespace {

// A map's texts are measured in 32 bits; a longer text is refused (no file holds one).
constexpr size_t kMaxTextLength = std::numeric_limits<uint32_t>::max();

// Byte order of two texts, as std::string_view's, without a call for the few characters of a
// grant key.
bool ShortTextLess(std::string_view left, std::string_view right) {
    const size_t common = std::min(left.size(), right.size());
    for (size_t i = 0; i < common; ++i) {
        const auto l = static_cast<unsigned char>(left[i]);
        const auto r = static_cast<unsigned char>(right[i]);
        if (l != r) {
            return l < r;
        }
    }
    return left.size() < right.size();
}

// Keys are compared in order as numbers: their first seven characters from the most
// significant byte down, zeros after them, and in the lowest byte one more than the number of
// those characters. A lower number is a key before, a higher one a key after; keys of the same
// number are the same key or share their first seven characters.
constexpr size_t kNumberedChars = 7;

// The bits of a number that its first `n` characters fill.
constexpr std::array<uint64_t, kNumberedChars + 1> kCharBits = {
    0,
    0xFF00000000000000u,
    0xFFFF000000000000u,
    0xFFFFFF0000000000u,
    0xFFFFFFFF00000000u,
    0xFFFFFFFFFF000000u,
    0xFFFFFFFFFFFF0000u,
    0xFFFFFFFFFFFFFF00u,
};

// Below every key's number: the one before the first key.
constexpr uint64_t kBeforeFirstKey = 0;

// The number of a key of `length` characters, `readable` bytes lying from its start on: eight
// are read at once when there are as many.
uint64_t KeyNumber(const char* key, size_t length, size_t readable) {
    const size_t chars = std::min(length, kNumberedChars);
    uint64_t word = 0;
    if (readable >= sizeof word) [[likely]] {
        std::memcpy(&word, key, sizeof word);
        if constexpr (std::endian::native == std::endian::little) {
            word = __builtin_bswap64(word);
        }
    } else {
        for (size_t i = 0; i < chars; ++i) {
            word |= uint64_t(static_cast<unsigned char>(key[i])) << (56 - 8 * i);
        }
    }
    return (word & kCharBits[chars]) | (chars + 1);
}

// Whether `key` comes after the key before it, of number `before`, with `number` its own.
// `earlier` gives the key before, wanted only when the numbers are the same.
template <class Earlier>
bool Rises(uint64_t before, uint64_t number, std::string_view key, Earlier earlier) {
    return before < number || (before == number && ShortTextLess(earlier(), key));
}

// An entry of two texts in the one-byte length form spans this much at most.
constexpr size_t kMaxShortEntry = 2 + 2 * 0xFE;

// Entries sized ahead of reading them, whatever count the bytes claim.
constexpr size_t kEntriesAhead = 1024;

// Whether an entry of a key and a value in the one-byte length form lies whole from `at` on
// before `limit`.
bool ShortEntryWhole(const char* at, const char* limit) {
    if (limit - at < 2) {
        return false;
    }
    const size_t left = size_t(limit - at);
    const size_t keyLength = static_cast<unsigned char>(at[0]);
    if (keyLength == 0xFF || keyLength + 2 > left) {
        return false;
    }
    const size_t valueLength = static_cast<unsigned char>(at[keyLength + 1]);
    return valueLength != 0xFF && valueLength <= left - keyLength - 2;
}

// Where entries in the one-byte length form may be taken: from `far` on each is checked
// against `limit` first (before it none can reach it); `bytesEnd` ends the archive's bytes.
struct ShortEntryBounds {
    const char* far;
    const char* limit;
    const char* bytesEnd;
};

// The order of the keys read so far: the number of the last, and whether they rose.
struct KeyOrder {
    uint64_t before = kBeforeFirstKey;
    bool rising = true;
};

// Takes entries whose key and value are in the one-byte length form and whole, from `at` on,
// `most` at most, into `entries` (their texts' offsets counted from `first`), following their
// keys' order; `at` moves past them. How many it took. Kept out of its caller so that the
// loop has the registers to itself.
template <class Entry>
[[gnu::noinline]] size_t TakeShortEntries(const char*& at, const ShortEntryBounds& bounds,
                                          const char* first, Entry* const entries, size_t most,
                                          KeyOrder& order) {
    const char* next = at;
    uint64_t before = order.before;
    bool rising = order.rising;
    Entry* entry = entries;
    for (Entry* const last = entries + most; entry != last; ++entry) {
        const bool nearLimit = next >= bounds.far;
        if (nearLimit && !ShortEntryWhole(next, bounds.limit)) {
            break;
        }
        const size_t keyLength = static_cast<unsigned char>(next[0]);
        const char* const key = next + 1;
        const size_t valueLength = static_cast<unsigned char>(key[keyLength]);
        if (keyLength == 0xFF || valueLength == 0xFF) {
            break;
        }
        const uint64_t number =
            KeyNumber(key, keyLength, nearLimit ? size_t(bounds.bytesEnd - key) : sizeof(uint64_t));
        if (number <= before) {
            // Never the first key: its number is above kBeforeFirstKey.
            const Entry* const earlier = entry - 1;
            rising = rising && Rises(before, number, std::string_view(key, keyLength), [&] {
                         return std::string_view(first + earlier->m_at, earlier->m_keyLength);
                     });
        }
        before = number;
        *entry = Entry{static_cast<uint32_t>(key - first), static_cast<uint32_t>(keyLength), 1,
                       static_cast<uint32_t>(valueLength)};
        next = key + keyLength + 1 + valueLength;
    }
    at = next;
    order = KeyOrder{before, rising};
    return static_cast<size_t>(entry - entries);
}

} // namespace

std::string_view CGrantMap::KeyOf(const Entry& entry) const {
    return std::string_view(m_text).substr(entry.m_at, entry.m_keyLength);
}

CGrantMap::value_type CGrantMap::At(const Entry& entry) const {
    const std::string_view text(m_text);
    return {text.substr(entry.m_at, entry.m_keyLength),
            text.substr(size_t(entry.m_at) + entry.m_keyLength + entry.m_valueGap,
                        entry.m_valueLength)};
}

std::vector<CGrantMap::Entry>::iterator CGrantMap::LowerBound(std::string_view key) {
    return std::lower_bound(
        m_entries.begin(), m_entries.end(), key,
        [this](const Entry& entry, std::string_view wanted) { return KeyOf(entry) < wanted; });
}

std::vector<CGrantMap::Entry>::const_iterator CGrantMap::Find(std::string_view key) const {
    const auto it = const_cast<CGrantMap*>(this)->LowerBound(key);
    return it != m_entries.end() && KeyOf(*it) == key ? it : m_entries.end();
}

bool CGrantMap::Contains(std::string_view key) const {
    return Find(key) != m_entries.end();
}

bool CGrantMap::Lookup(std::string_view key, std::string& value) const {
    const auto it = Find(key);
    if (it == m_entries.end()) {
        return false;
    }
    value = At(*it).second;
    return true;
}

CGrantMap::Entry CGrantMap::Append(std::string_view key, std::string_view value) {
    const Entry entry{static_cast<uint32_t>(m_text.size()), static_cast<uint32_t>(key.size()), 0,
                      static_cast<uint32_t>(value.size())};
    m_text.append(key);
    m_text.append(value);
    m_liveText += key.size() + value.size();
    return entry;
}

void CGrantMap::SetAt(std::string_view key, std::string_view value) {
    MOR_CHECK(key.size() + value.size() <= kMaxTextLength - std::min(m_text.size(), kMaxTextLength),
              return );
    const auto inText = [this](std::string_view text) {
        return !text.empty() && text.data() >= m_text.data() &&
               text.data() < m_text.data() + m_text.size();
    };
    if (inText(key) || inText(value)) {
        // Texts of this map itself: copied first, as appending may move them.
        SetAt(std::string(key), std::string(value));
        return;
    }
    // Keys usually come in order (the writer writes them so): append without a search.
    if (m_entries.empty() || KeyOf(m_entries.back()) < key) {
        m_entries.push_back(Append(key, value));
        return;
    }
    const auto it = LowerBound(key);
    if (it != m_entries.end() && KeyOf(*it) == key) {
        m_liveText -= it->Span();
        *it = Append(key, value);
    } else {
        const auto index = it - m_entries.begin();
        const Entry entry = Append(key, value);
        m_entries.insert(m_entries.begin() + index, entry);
    }
    Compact();
}

bool CGrantMap::RemoveKey(std::string_view key) {
    const auto it = LowerBound(key);
    if (it == m_entries.end() || KeyOf(*it) != key) {
        return false;
    }
    m_liveText -= it->Span();
    m_entries.erase(it);
    Compact();
    return true;
}

void CGrantMap::RemoveAll() {
    m_entries.clear();
    m_text.clear();
    m_liveText = 0;
}

void CGrantMap::Compact() {
    if (m_text.size() < 2 * m_liveText + 256) {
        return;
    }
    std::string text;
    text.reserve(m_liveText);
    for (Entry& entry : m_entries) {
        const auto [key, value] = At(entry);
        const size_t at = text.size();
        text.append(key);
        text.append(value);
        entry = Entry{static_cast<uint32_t>(at), entry.m_keyLength, 0, entry.m_valueLength};
    }
    m_text = std::move(text);
    m_liveText = m_text.size();
}

void CGrantMap::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(m_entries.size());
        for (const Entry& entry : m_entries) {
            const auto [key, value] = At(entry);
            ar.WriteString(key);
            ar.WriteString(value);
        }
        return;
    }
    const size_t count = ar.ReadCount(2); // two length bytes at least
    // Read into a map of its own first, so a damaged record leaves this one as it was. The
    // texts lie one after another in the archive's bytes, each after its length: the map takes
    // the record's bytes whole, its entries pointing at the texts inside.
    CGrantMap read;
    // Grants are short texts: an entry whose key and value take the one-byte length form is
    // taken in place, its lengths checked against the bytes left (far from the end only the
    // length forms need a look: no such entry reaches it). An entry in a longer length form,
    // or cut short, goes through the archive's own reading, which names the fault. In place
    // only while every offset fits the entries' 32 bits.
    const std::span<const std::byte> unread = ar.UnreadBytes();
    const char* synced = reinterpret_cast<const char*>(unread.data()); // the archive's offset
    const char* at = synced;
    const char* const bytesEnd = at + unread.size();
    const char* const limit = unread.size() <= kMaxTextLength ? bytesEnd : at;
    const ShortEntryBounds bounds{size_t(limit - at) > kMaxShortEntry ? limit - kMaxShortEntry : at,
                                  limit, bytesEnd};
    const char* first = at;
    const char* end = first;
    KeyOrder order;
    for (size_t i = 0; i < count;) {
        if (i == 0) {
            first = at + 1; // two bytes at least are left for each entry still to come
            end = first;
        }
        const size_t ahead = std::min(count - i, kEntriesAhead);
        const size_t filled = read.m_entries.size();
        read.m_entries.resize(filled + ahead);
        const size_t n =
            TakeShortEntries(at, bounds, first, read.m_entries.data() + filled, ahead, order);
        read.m_entries.resize(filled + n);
        i += n;
        if (n != 0) {
            end = at;
        }
        if (n == ahead || i == count) {
            continue;
        }
        ar.Skip(size_t(at - synced));
        const std::string_view key = ar.ReadStringView();
        const std::string_view value = ar.ReadStringView();
        synced = at = value.data() + value.size();
        if (i == 0) {
            first = key.data();
            end = first;
        }
        if (key.data() < end || value.data() < key.data() + key.size() ||
            size_t(at - first) > kMaxTextLength) {
            ar.Fail("grants of at most 4 GB in all");
        }
        const uint64_t number = KeyNumber(key.data(), key.size(), size_t(bytesEnd - key.data()));
        if (i != 0) {
            const Entry& earlier = read.m_entries.back();
            order.rising = order.rising && Rises(order.before, number, key, [&] {
                               return std::string_view(first + earlier.m_at, earlier.m_keyLength);
                           });
        }
        order.before = number;
        read.m_entries.push_back(
            Entry{static_cast<uint32_t>(key.data() - first), static_cast<uint32_t>(key.size()),
                  static_cast<uint32_t>(value.data() - key.data() - key.size()),
                  static_cast<uint32_t>(value.size())});
        end = at;
        ++i;
    }
    ar.Skip(size_t(at - synced));
    read.m_text.assign(first, end);
    read.m_liveText = read.m_text.size();
    if (m_entries.empty() && order.rising) {
        *this = std::move(read);
        return;
    }
    for (const auto& [key, value] : read) {
        SetAt(key, value);
    }
}
