#pragma once
// The object archive: little-endian numbers, strings in three length forms, counts with an
// escape, and object references with class announcements, as the data files store them.
// A loading archive reads a buffer that the caller keeps alive; a storing archive grows its own
// buffer. Malformed bytes throw one CArchiveException naming the offset and what was expected;
// LoadArchive (ArchiveLoad.h) turns that into a Result and deletes what the load created.

#include "platform/archive/Object.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

class CArchiveException : public std::exception {
public:
    // `expected` says what the bytes at `offset` should have been ("a 16-bit word, 1 byte left").
    // A storing archive fails only on wrong use (a string over 4 GB, a class without a record).
    CArchiveException(size_t offset, std::string_view expected, bool whileStoring = false);

    const char* what() const noexcept override { return m_message.c_str(); }

    std::string m_message; // "archive damaged at offset N: expected ..."
                           // (storing: "archive not written at offset N: expected ...")
    size_t m_offset = 0;
};

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    // Loading over a buffer (not owned; must outlive the archive).
    explicit CArchive(std::span<const std::byte> bytes);
    // Storing into an internal growable buffer.
    CArchive();
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }

    // Storing: what was written.
    const std::vector<std::byte>& StoredBytes() const { return m_out; }
    // Loading: the current read offset; storing: the bytes written so far.
    size_t Offset() const { return IsLoading() ? m_offset : m_out.size(); }
    // Loading: bytes not yet read.
    size_t BytesLeft() const { return IsLoading() ? m_in.size() - m_offset : 0; }

    // Numbers, little-endian.
    CArchive& operator<<(uint8_t value);
    CArchive& operator<<(uint16_t value);
    CArchive& operator<<(int32_t value);
    CArchive& operator<<(uint32_t value);
    CArchive& operator>>(uint8_t& value) {
        value = ReadU8();
        return *this;
    }
    CArchive& operator>>(uint16_t& value) {
        value = ReadU16("a 16-bit word");
        return *this;
    }
    CArchive& operator>>(int32_t& value) {
        value = static_cast<int32_t>(ReadU32("a 32-bit number"));
        return *this;
    }
    CArchive& operator>>(uint32_t& value) {
        value = ReadU32("a 32-bit number");
        return *this;
    }

    // Strings: length under 255 in one byte; up to 65533 as 0xFF + 16-bit; longer as
    // 0xFF, 0xFFFF, 32-bit. The 0xFF 0xFE 0xFF marker of wide strings is refused on reading.
    CArchive& operator<<(const std::string& text) {
        WriteString(text);
        return *this;
    }
    void WriteString(std::string_view text);
    CArchive& operator>>(std::string& text) {
        const std::string_view read = ReadStringView();
        // Many fields are stored empty: clearing costs less than a general assign.
        if (read.empty()) {
            text.clear();
        } else {
            AssignText(text, read);
        }
        return *this;
    }
    // Loading: the next string as a view into the bytes being read (valid while they are).
    std::string_view ReadStringView() {
        // Most strings are short and whole: one length byte, then the text.
        if (m_mode == load && m_offset < m_in.size()) {
            const size_t length = std::to_integer<uint8_t>(m_in[m_offset]);
            if (length < 0xFF && length < m_in.size() - m_offset) {
                const std::string_view text(
                    reinterpret_cast<const char*>(m_in.data()) + m_offset + 1, length);
                m_offset += 1 + length;
                return text;
            }
        }
        return ReadStringChecked();
    }

    // Loading: the bytes not yet read, for a reader that takes a run of short strings in place
    // with its own length checks; Skip then moves past what it took (throwing when fewer bytes
    // are left). Storing: none.
    std::span<const std::byte> UnreadBytes() const {
        return IsLoading() ? m_in.subspan(m_offset) : std::span<const std::byte>();
    }
    void Skip(size_t count);

    // Loading: the next `count` bytes when they are all there, the offset moved past them, for
    // a reader of a run of fixed fields with one check; null, nothing read, when fewer are left
    // (or when storing): the reader then reads field by field, naming the field cut short.
    const std::byte* TakeWhole(size_t count) { return TakeIfThere(count); }
    // Little-endian numbers of bytes taken whole.
    static uint16_t LoadU16(const std::byte* p) {
        return static_cast<uint16_t>(std::to_integer<unsigned>(p[0]) |
                                     (std::to_integer<unsigned>(p[1]) << 8));
    }
    static uint32_t LoadU32(const std::byte* p) {
        return std::to_integer<uint32_t>(p[0]) | (std::to_integer<uint32_t>(p[1]) << 8) |
               (std::to_integer<uint32_t>(p[2]) << 16) | (std::to_integer<uint32_t>(p[3]) << 24);
    }
    // Loading: a run of 16-bit words, checked against the bytes left once; a run cut short
    // fails at the word it ends in, as reading word by word does.
    void ReadWords(std::span<uint16_t> words) {
        if (const std::byte* p = TakeIfThere(words.size() * 2)) {
            if constexpr (std::endian::native == std::endian::little) {
                std::memcpy(words.data(), p, words.size() * 2);
            } else {
                for (size_t i = 0; i < words.size(); ++i) {
                    words[i] = LoadU16(p + 2 * i);
                }
            }
            return;
        }
        for (uint16_t& word : words) {
            word = ReadU16("a 16-bit word");
        }
    }

    // Counts: 16-bit below 0xFFFF, else 0xFFFF and a 32-bit count.
    void WriteCount(size_t count);
    // A count that cannot be larger than the bytes left allow: every element takes at least
    // `minBytesPerElement` bytes (at least 1), so a caller may reserve by the count.
    size_t ReadCount(size_t minBytesPerElement);
    size_t ReadCount() { return ReadCount(1); }

    // Object references.
    void WriteObject(const CObject* object); // null -> 0x0000
    // Null allowed; a reference to an object whose class does not derive from `expected` throws.
    // `expected` null accepts any class.
    CObject* ReadObject(const CRuntimeClass* expected);

    // While a Serialize called by ReadObject runs: the stored schema of the record's class.
    // As the framework does, it is returned once, after which it answers (unsigned)-1.
    unsigned GetObjectSchema();
    void SetObjectSchema(unsigned schema) { m_nObjectSchema = schema; }

    // Every object this load created, in creation order (for cleanup after a failed load).
    const std::vector<CObject*>& LoadedObjects() const { return m_loaded; }

    // Throws the archive's error at the current offset (or at `offset`): "expected <expected>".
    // A class's Serialize uses it to refuse a record, e.g. a schema it cannot read.
    [[noreturn]] void Fail(std::string_view expected) const;
    [[noreturn]] void Fail(std::string_view expected, size_t offset) const;

    // Objects may nest this deep in one archive (each level is a Serialize that reads an
    // object); deeper input is refused rather than running the stack out.
    static constexpr int kMaxNesting = 200;

private:
    struct LoadEntry {
        const CRuntimeClass* cls = nullptr; // the class of a class entry or of an object entry
        CObject* object = nullptr;          // null for a class entry
        unsigned schema = 0;                // stored schema of a class entry
    };

    void Need(size_t count, std::string_view field, size_t fieldOffset);
    void Put(const void* data, size_t count);
    void ExpectLoading(std::string_view what) const;
    void ExpectStoring(std::string_view what) const;
    // The numbers of a loading archive. The bytes are usually there: that path is inline, and
    // only a short or storing archive takes the checked one, which throws naming `field`.
    const std::byte* TakeIfThere(size_t count) {
        if (m_mode != load || m_in.size() - m_offset < count) {
            return nullptr;
        }
        const std::byte* bytes = m_in.data() + m_offset;
        m_offset += count;
        return bytes;
    }
    uint8_t ReadU8() {
        const std::byte* p = TakeIfThere(1);
        return p != nullptr ? std::to_integer<uint8_t>(p[0]) : ReadU8Checked();
    }
    uint16_t ReadU16(std::string_view field) {
        const std::byte* p = TakeIfThere(2);
        return p != nullptr ? LoadU16(p) : ReadU16Checked(field);
    }
    uint32_t ReadU32(std::string_view field) {
        const std::byte* p = TakeIfThere(4);
        return p != nullptr ? LoadU32(p) : ReadU32Checked(field);
    }
    uint8_t ReadU8Checked();
    static void AssignText(std::string& text, std::string_view read);
    std::string_view ReadStringChecked();
    uint16_t ReadU16Checked(std::string_view field);
    uint32_t ReadU32Checked(std::string_view field);
    void WriteU16(uint16_t value);
    void WriteU32(uint32_t value);
    void WriteIndexTag(uint32_t index, uint32_t bigFlag, uint16_t smallFlag);
    uint32_t NextStoreIndex();
    LoadEntry ReadClassEntry(size_t tagOffset);
    const LoadEntry& ClassEntryAt(uint32_t index, size_t tagOffset) const {
        if (index == 0 || index >= m_loadMap.size() || m_loadMap[index].object != nullptr) {
            FailClassIndex(index, tagOffset);
        }
        return m_loadMap[index];
    }
    [[noreturn]] void FailClassIndex(uint32_t index, size_t tagOffset) const;
    // Whether `cls` is `expected` or derives from it (any class when `expected` is null). The
    // last pair found so is kept: objects mostly come in runs of one class.
    bool IsOfClass(const CRuntimeClass* cls, const CRuntimeClass* expected) {
        return expected == nullptr || (cls == m_lastClass && expected == m_lastExpected) ||
               IsDerivedAfterAll(cls, expected);
    }
    bool IsDerivedAfterAll(const CRuntimeClass* cls, const CRuntimeClass* expected);

    Mode m_mode;
    // Loading.
    std::span<const std::byte> m_in;
    size_t m_offset = 0;
    std::vector<LoadEntry> m_loadMap; // index -> entry; index 0 is the null reference
    std::vector<CObject*> m_loaded;
    int m_nesting = 0;
    const CRuntimeClass* m_lastClass = nullptr;
    const CRuntimeClass* m_lastExpected = nullptr;
    // Storing.
    std::vector<std::byte> m_out;
    std::unordered_map<const CObject*, uint32_t> m_storedObjects;
    std::unordered_map<const CRuntimeClass*, uint32_t> m_storedClasses;
    uint32_t m_nextStoreIndex = 1;

    unsigned m_nObjectSchema = static_cast<unsigned>(-1);
};

// Throws the archive's error from a class's Serialize ("expected <expected>").
[[noreturn]] void AfxThrowArchiveException(const CArchive& ar, std::string_view expected);

// Object pointers of CObject-derived classes: `ar << pSite;` and `ar >> pSite;`. Reading checks
// that the object is of T's run-time class (or derived from it).
template <class T>
requires std::is_base_of_v<CObject, T> CArchive& operator<<(CArchive& ar, T* const& object) {
    ar.WriteObject(object);
    return ar;
}

template <class T>
requires std::is_base_of_v<CObject, T> CArchive& operator>>(CArchive& ar, T*& object) {
    const size_t offset = ar.Offset();
    CObject* read = ar.ReadObject(T::GetThisClass());
    object = dynamic_cast<T*>(read);
    if (read != nullptr && object == nullptr) {
        ar.Fail(std::string("an object of class ") + T::GetThisClass()->m_lpszClassName, offset);
    }
    return ar;
}
