#include "console/site/CGrantMap.h"

#include "platform/archive/Archive.h"
#include "platform/base/Check.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>

namespace {

// Entries reserved ahead of reading them, whatever count the bytes claim.
constexpr size_t kReserveLimit = 1024;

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

// A string of one length byte lying whole before `limit`: its text, `at` moved past it.
// False (and `at` left) for a longer length form or too few bytes.
bool TakeShortText(const char*& at, const char* limit, std::string_view& text) {
    if (at == limit) {
        return false;
    }
    const size_t length = static_cast<unsigned char>(*at);
    if (length == 0xFF || length >= size_t(limit - at)) {
        return false;
    }
    text = std::string_view(at + 1, length);
    at += 1 + length;
    return true;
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
    read.m_entries.reserve(std::min(count, kReserveLimit));
    // Grants are short texts: they are taken in place, each length checked against the bytes
    // left; a long length form, or a text cut short, goes through the archive's own reading,
    // which names the fault. In place only while every offset fits the entries' 32 bits.
    const std::span<const std::byte> unread = ar.UnreadBytes();
    const char* synced = reinterpret_cast<const char*>(unread.data()); // the archive's offset
    const char* at = synced;
    const char* const limit = unread.size() <= kMaxTextLength ? at + unread.size() : at;
    const char* first = at;
    const char* end = first;
    bool sortedOnce = true;
    std::string_view previousKey;
    for (size_t i = 0; i < count; ++i) {
        const char* const entryAt = at;
        std::string_view key;
        std::string_view value;
        if (!TakeShortText(at, limit, key) || !TakeShortText(at, limit, value)) {
            ar.Skip(size_t(entryAt - synced));
            key = ar.ReadStringView();
            value = ar.ReadStringView();
            synced = at = value.data() + value.size();
            if (i == 0) {
                first = key.data();
                end = first;
            }
            if (key.data() < end || value.data() < key.data() + key.size() ||
                size_t(at - first) > kMaxTextLength) {
                ar.Fail("grants of at most 4 GB in all");
            }
        } else if (i == 0) {
            first = key.data();
        }
        const char* const keyEnd = key.data() + key.size();
        sortedOnce = sortedOnce && (i == 0 || ShortTextLess(previousKey, key));
        previousKey = key;
        read.m_entries.push_back(Entry{
            static_cast<uint32_t>(key.data() - first), static_cast<uint32_t>(key.size()),
            static_cast<uint32_t>(value.data() - keyEnd), static_cast<uint32_t>(value.size())});
        end = at;
    }
    ar.Skip(size_t(at - synced));
    read.m_text.assign(first, end);
    read.m_liveText = read.m_text.size();
    if (m_entries.empty() && sortedOnce) {
        *this = std::move(read);
        return;
    }
    for (const auto& [key, value] : read) {
        SetAt(key, value);
    }
}
