/*
 * Implements both directions of the archive: storing appends bytes to m_out, loading walks m_in
 * with m_offset, and the readers mirror the writers. Numbers and short strings that are wholly
 * present are read by the inline paths in the header; the checked functions here take over when a
 * read is cut short, uses a longer form or is made in the wrong mode. WriteObject and ReadObject
 * number classes and objects in one shared sequence, so both must hand out indexes in the same
 * order for back references to match. Both recurse through the Serialize of the objects they
 * handle. Malformed input and wrong use end in Fail, which throws.
 */
#include "platform/archive/Archive.h"

#include "platform/base/Check.h"
#include "platform/base/Format.h"

#include <cstring>
#include <memory>

namespace {

// Object reference tags.
constexpr uint16_t kNullTag = 0x0000;
// This value also has the kClassTag bit set, so a reader must test for it first. It cannot clash
// with a short class tag: those indexes stop at 0x7FFE, which gives 0xFFFE at most.
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;         // plus a class index below kBigObjectTag
constexpr uint16_t kBigObjectTag = 0x7FFF;     // a 32-bit index follows
constexpr uint32_t kBigClassTag = 0x80000000u; // in the 32-bit index: a class index
// Bit 31 of the 32-bit form is kBigClassTag, so an index must fit in the lower 31 bits.
constexpr uint32_t kMaxIndex = 0x7FFFFFFFu;

// String lengths.
constexpr uint8_t kLongLength = 0xFF;
constexpr uint16_t kWideMarker = 0xFFFE; // 0xFF 0xFE 0xFF: a wide string, never written here
constexpr uint16_t kLength32 = 0xFFFF;

// Counts.
constexpr uint16_t kCount32 = 0xFFFF;

// Names from outside bytes go into messages only as printable text.
std::string Printable(std::string_view text) {
    // Counts input bytes, not output: an escaped byte takes four characters, so the result can
    // reach 4 * 64 + 3 = 259.
    constexpr size_t kShown = 64;
    std::string out;
    for (size_t i = 0; i < text.size() && i < kShown; ++i) {
        // Without the unsigned type, a byte such as 0x80 could be sign-extended and printed as
        // FFFFFF80.
        const auto c = static_cast<unsigned char>(text[i]);
        // Quote and backslash are escaped too, so the text cannot end the quotes around it in a
        // message or imitate an escape. A newline comes out as \x0A.
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            out += mor::Format("\\x%02X", c);
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > kShown) {
        out += "...";
    }
    return out;
}

} // namespace

// The precision passed to %.*s bounds the text, since a string_view need not end in a zero byte.
CArchiveException::CArchiveException(size_t offset, std::string_view expected, bool whileStoring)
    : m_message(mor::Format("archive %s at offset %zu: expected %.*s",
                            whileStoring ? "not written" : "damaged", offset,
                            static_cast<int>(expected.size()), expected.data())),
      m_offset(offset) {}

CArchive::CArchive(std::span<const std::byte> bytes) : m_mode(load), m_in(bytes) {
    // With this entry in place the first class read gets index 1, the value m_nextStoreIndex
    // starts from when storing.
    m_loadMap.emplace_back(); // index 0: the null reference
}

CArchive::CArchive() : m_mode(store) {}

CArchive::~CArchive() = default;

void CArchive::Fail(std::string_view expected) const {
    Fail(expected, Offset());
}

void CArchive::Fail(std::string_view expected, size_t offset) const {
    throw CArchiveException(offset, expected, IsStoring());
}

void AfxThrowArchiveException(const CArchive& ar, std::string_view expected) {
    ar.Fail(expected);
}

// A call in the wrong mode is reported as a failed check and then thrown like any other archive
// error, so the caller's read does not go on.
void CArchive::ExpectLoading(std::string_view what) const {
    if (!IsLoading()) {
        ::mor::ReportFailedCheck("IsLoading()", __FILE__, __LINE__);
        Fail(mor::Format("a loading archive to read %.*s", static_cast<int>(what.size()),
                         what.data()));
    }
}

void CArchive::ExpectStoring(std::string_view what) const {
    if (!IsStoring()) {
        ::mor::ReportFailedCheck("IsStoring()", __FILE__, __LINE__);
        Fail(mor::Format("a storing archive to write %.*s", static_cast<int>(what.size()),
                         what.data()));
    }
}

// Only checks; the caller moves m_offset. The subtraction cannot wrap because m_offset never
// passes the end of m_in, and comparing with what is left avoids an overflow in offset plus count.
void CArchive::Need(size_t count, std::string_view field, size_t fieldOffset) {
    const size_t left = m_in.size() - m_offset;
    if (count > left) {
        Fail(mor::Format("%.*s, %zu byte%s left", static_cast<int>(field.size()), field.data(),
                         left, left == 1 ? "" : "s"),
             fieldOffset);
    }
}

void CArchive::Put(const void* data, size_t count) {
    const auto* bytes = static_cast<const std::byte*>(data);
    m_out.insert(m_out.end(), bytes, bytes + count);
}

// ---- numbers ----

uint16_t CArchive::ReadU16Checked(std::string_view field) {
    ExpectLoading(field);
    Need(2, field, m_offset);
    // Does not recurse again: once both checks have passed, the inline read finds its two bytes.
    return ReadU16(field);
}

uint32_t CArchive::ReadU32Checked(std::string_view field) {
    ExpectLoading(field);
    Need(4, field, m_offset);
    return ReadU32(field);
}

void CArchive::WriteU16(uint16_t value) {
    // Built by shifts, so the order does not depend on the host: 0x1234 is stored as 34 12.
    const std::byte b[2] = {std::byte(value & 0xFF), std::byte(value >> 8)};
    Put(b, 2);
}

void CArchive::WriteU32(uint32_t value) {
    const std::byte b[4] = {std::byte(value & 0xFF), std::byte((value >> 8) & 0xFF),
                            std::byte((value >> 16) & 0xFF), std::byte(value >> 24)};
    Put(b, 4);
}

CArchive& CArchive::operator<<(uint8_t value) {
    ExpectStoring("a byte");
    const std::byte b{value};
    Put(&b, 1);
    return *this;
}

CArchive& CArchive::operator<<(uint16_t value) {
    ExpectStoring("a 16-bit word");
    WriteU16(value);
    return *this;
}

CArchive& CArchive::operator<<(int32_t value) {
    ExpectStoring("a 32-bit number");
    // The conversion keeps the bit pattern: -1 is stored as FF FF FF FF, and operator>> casts it
    // back.
    WriteU32(static_cast<uint32_t>(value));
    return *this;
}

CArchive& CArchive::operator<<(uint32_t value) {
    ExpectStoring("a 32-bit number");
    WriteU32(value);
    return *this;
}

uint8_t CArchive::ReadU8Checked() {
    ExpectLoading("a byte");
    Need(1, "a byte", m_offset);
    return ReadU8();
}

// ---- strings ----

void CArchive::WriteString(std::string_view text) {
    ExpectStoring("a string");
    const size_t length = text.size();
    // Each form stops short of the values that announce another one. A length of 254 is stored as
    // FE, 255 as FF FF 00, and 65534 as FF FF FF FE FF 00 00, because FF FE FF would read as the
    // wide-string marker.
    if (length < kLongLength) {
        const std::byte b{static_cast<uint8_t>(length)};
        Put(&b, 1);
    } else if (length < kWideMarker) {
        const std::byte b{kLongLength};
        Put(&b, 1);
        WriteU16(static_cast<uint16_t>(length));
    } else {
        if (length > 0xFFFFFFFFu) {
            Fail(mor::Format("a string of at most 4294967295 bytes, found %zu", length));
        }
        const std::byte b{kLongLength};
        Put(&b, 1);
        WriteU16(kLength32);
        WriteU32(static_cast<uint32_t>(length));
    }
    Put(text.data(), length);
}

void CArchive::AssignText(std::string& text, std::string_view read) {
    // Copies the bytes, so the string stays valid after the buffer behind the view is gone.
    text.assign(read);
}

// Reached from ReadStringView for the long forms, for a string that is cut short and for a storing
// archive. The returned view points into m_in and has no terminating zero.
std::string_view CArchive::ReadStringChecked() {
    ExpectLoading("a string");
    const size_t start = m_offset;
    Need(1, "a string length", start);
    size_t length = std::to_integer<uint8_t>(m_in[m_offset]);
    ++m_offset;
    if (length == kLongLength) {
        const uint16_t word = ReadU16("a 16-bit string length");
        if (word == kWideMarker) {
            Fail("a single-byte string, found the wide-string marker FF FE FF", start);
        }
        length = word == kLength32 ? ReadU32("a 32-bit string length") : word;
    }
    // m_offset is already past the length bytes here, so the error names `start`, where the
    // string's record begins.
    if (length > BytesLeft()) {
        Fail(mor::Format("a string of %zu bytes, %zu left", length, BytesLeft()), start);
    }
    const std::string_view text(reinterpret_cast<const char*>(m_in.data() + m_offset), length);
    m_offset += length;
    return text;
}

void CArchive::Skip(size_t count) {
    ExpectLoading("bytes to pass over");
    // Throws before the offset moves, so a refused skip leaves the read position as it was.
    Need(count, "bytes to pass over", m_offset);
    m_offset += count;
}

// ---- counts ----

void CArchive::WriteCount(size_t count) {
    ExpectStoring("a count");
    // A count of exactly 65535 must take the long form, FF FF FF FF 00 00, since the word FFFF
    // alone means that a 32-bit count follows.
    if (count < kCount32) {
        WriteU16(static_cast<uint16_t>(count));
        return;
    }
    if (count > 0xFFFFFFFFu) {
        Fail(mor::Format("a count of at most 4294967295, found %zu", count));
    }
    WriteU16(kCount32);
    WriteU32(static_cast<uint32_t>(count));
}

size_t CArchive::ReadCount(size_t minBytesPerElement) {
    ExpectLoading("a count");
    const size_t start = m_offset;
    const uint16_t word = ReadU16("a count");
    const size_t count = word == kCount32 ? ReadU32("a 32-bit count") : word;
    const size_t perElement = minBytesPerElement == 0 ? 1 : minBytesPerElement;
    const size_t left = BytesLeft();
    // Dividing avoids the overflow that count * perElement could have. With 10 bytes left and 4
    // per element the limit is 2, so a count of 3 is refused before a caller reserves room for it.
    if (count > left / perElement) {
        Fail(mor::Format("a count of at most %zu (%zu byte%s left), found %zu", left / perElement,
                         left, left == 1 ? "" : "s", count),
             start);
    }
    return count;
}

// ---- object references ----

uint32_t CArchive::NextStoreIndex() {
    // The last index handed out is 0x7FFFFFFF; the increment after it still fits in 32 bits and
    // makes the next call fail.
    if (m_nextStoreIndex > kMaxIndex) {
        Fail("at most 2147483647 objects and classes in one archive");
    }
    return m_nextStoreIndex++;
}

// A reference by index: below 0x7FFF in the 16-bit tag, else the escape and a 32-bit value.
void CArchive::WriteIndexTag(uint32_t index, uint32_t bigFlag, uint16_t smallFlag) {
    // Index 5 becomes 0x0005 for an object and 0x8005 for a class. Index 0x7FFF equals the escape
    // itself, so it goes out as 0x7FFF followed by 0x00007FFF or 0x80007FFF.
    if (index < kBigObjectTag) {
        WriteU16(static_cast<uint16_t>(smallFlag | index));
    } else {
        WriteU16(kBigObjectTag);
        WriteU32(bigFlag | index);
    }
}

// Objects are told apart by address: the first time one is written it goes out whole, later times
// as its index. Two objects of a new class take indexes 1 (class), 2 and 3 (objects); the second
// is tagged 0x8001, and another reference to the first is 0x0002.
void CArchive::WriteObject(const CObject* object) {
    ExpectStoring("an object reference");
    if (object == nullptr) {
        WriteU16(kNullTag);
        return;
    }
    if (auto it = m_storedObjects.find(object); it != m_storedObjects.end()) {
        WriteIndexTag(it->second, 0, 0);
        return;
    }
    const CRuntimeClass* cls = object->GetRuntimeClass();
    if (cls->m_pfnCreateObject == nullptr) {
        // A reader could not create it: refuse to write what cannot be read back.
        Fail(mor::Format("an object of a serializable class, found %s", cls->m_lpszClassName));
    }
    // Back references have returned by now, so they do not count as nesting. ReadObject applies
    // the same limit, so nothing is written that it would refuse as too deep.
    if (m_nesting >= kMaxNesting) {
        Fail(mor::Format("objects nested at most %d deep", kMaxNesting));
    }
    if (auto it = m_storedClasses.find(cls); it != m_storedClasses.end()) {
        WriteIndexTag(it->second, kBigClassTag, kClassTag);
    } else {
        const size_t nameLength = std::strlen(cls->m_lpszClassName);
        // Name length and schema are each stored in a 16-bit word and would lose their upper bits
        // if larger.
        MOR_CHECK(nameLength <= 0xFFFF && cls->StoredSchema() <= 0xFFFF,
                  Fail(mor::Format("a class record that fits the archive, found %s",
                                   cls->m_lpszClassName)));
        // The class takes its index before the object does, the order in which ReadObject appends
        // the two entries.
        const uint32_t classIndex = NextStoreIndex();
        WriteU16(kNewClassTag);
        WriteU16(static_cast<uint16_t>(cls->StoredSchema()));
        WriteU16(static_cast<uint16_t>(nameLength));
        Put(cls->m_lpszClassName, nameLength);
        m_storedClasses.emplace(cls, classIndex);
    }
    // Registered before Serialize, so an object that refers back to itself, directly or through
    // others, is written as an index instead of recursing without end. Nested objects then get
    // higher indexes than this one.
    m_storedObjects.emplace(object, NextStoreIndex());
    ++m_nesting;
    // Serialize of a storing archive only reads the object; the framework's signature is not
    // const, so the object is written through a non-const pointer.
    const_cast<CObject*>(object)->Serialize(*this);
    --m_nesting;
}

// Reads what follows a new-class tag: schema, name length and the name without a terminator. The
// class found is appended to m_loadMap, so later tags can name it by index.
CArchive::LoadEntry CArchive::ReadClassEntry(size_t tagOffset) {
    const size_t schemaOffset = m_offset;
    const uint16_t schema = ReadU16("a class schema");
    const uint16_t nameLength = ReadU16("a class name length");
    const size_t nameOffset = m_offset;
    if (nameLength > BytesLeft()) {
        Fail(mor::Format("a class name of %u bytes, %zu left", nameLength, BytesLeft()), tagOffset);
    }
    const std::string_view name(reinterpret_cast<const char*>(m_in.data() + m_offset), nameLength);
    m_offset += nameLength;
    const CRuntimeClass* cls = CRuntimeClass::FromName(name);
    if (cls == nullptr) {
        Fail(mor::Format("a known class name, found \"%s\"", Printable(name).c_str()), nameOffset);
    }
    // A versionable class may arrive with another schema, which its Serialize can learn from
    // GetObjectSchema; for other classes the stored schema must match exactly.
    if (!cls->IsVersionable() && schema != cls->StoredSchema()) {
        Fail(mor::Format("schema %u of class %s, found schema %u", cls->StoredSchema(),
                         cls->m_lpszClassName, schema),
             schemaOffset);
    }
    // The map's size is the index the next entry will get.
    if (m_loadMap.size() > kMaxIndex) {
        Fail("at most 2147483647 objects and classes in one archive", tagOffset);
    }
    LoadEntry entry{cls, nullptr, schema};
    m_loadMap.push_back(entry);
    return entry;
}

void CArchive::FailClassIndex(uint32_t index, size_t tagOffset) const {
    // Must come first: entry 0 has no class and a larger index has no entry, so the message below
    // could not read a class name for them.
    if (index == 0 || index >= m_loadMap.size()) {
        Fail(mor::Format("a class index below %zu, found %u", m_loadMap.size(), index), tagOffset);
    }
    Fail(mor::Format("a class index, found %u which is an object of class %s", index,
                     m_loadMap[index].cls->m_lpszClassName),
         tagOffset);
}

bool CArchive::IsDerivedAfterAll(const CRuntimeClass* cls, const CRuntimeClass* expected) {
    if (!cls->IsDerivedFrom(expected)) {
        return false;
    }
    // Only a successful pair is remembered, so a refused class cannot pass through the shortcut in
    // IsOfClass.
    m_lastClass = cls;
    m_lastExpected = expected;
    return true;
}

CObject* CArchive::ReadObject(const CRuntimeClass* expected) {
    if (!IsLoading()) {
        ExpectLoading("an object reference");
    }
    const size_t tagOffset = m_offset;
    const uint16_t tag = ReadU16("an object tag");
    if (tag == kNullTag) {
        return nullptr;
    }

    // A copy, not a reference into m_loadMap: the entries appended below, also by nested reads,
    // can move the vector's storage while the schema is still needed.
    LoadEntry classEntry;
    bool isNew = true;
    uint32_t index = 0;
    if (tag == kNewClassTag) {
        classEntry = ReadClassEntry(tagOffset);
    } else if (tag == kBigObjectTag) {
        const uint32_t big = ReadU32("a 32-bit object index");
        if ((big & kBigClassTag) != 0) {
            classEntry = ClassEntryAt(big & ~kBigClassTag, tagOffset);
        } else {
            isNew = false;
            index = big;
        }
    } else if ((tag & kClassTag) != 0) {
        classEntry = ClassEntryAt(tag & ~kClassTag, tagOffset);
    } else {
        isNew = false;
        index = tag;
    }

    if (!isNew) {
        if (index == 0) {
            return nullptr; // the escaped form of the null reference
        }
        if (index >= m_loadMap.size()) {
            Fail(mor::Format("a reference to an object already read (index below %zu), found %u",
                             m_loadMap.size(), index),
                 tagOffset);
        }
        const LoadEntry& entry = m_loadMap[index];
        if (entry.object == nullptr) {
            Fail(mor::Format("a reference to an object, found %u which is class %s", index,
                             entry.cls->m_lpszClassName),
                 tagOffset);
        }
        if (!IsOfClass(entry.cls, expected)) {
            Fail(mor::Format("an object of class %s, found %s", expected->m_lpszClassName,
                             entry.cls->m_lpszClassName),
                 tagOffset);
        }
        return entry.object;
    }

    const CRuntimeClass* cls = classEntry.cls;
    // Checked before creation, so no object of an unwanted class is built.
    if (!IsOfClass(cls, expected)) {
        Fail(mor::Format("an object of class %s, found %s", expected->m_lpszClassName,
                         cls->m_lpszClassName),
             tagOffset);
    }
    if (cls->m_pfnCreateObject == nullptr) {
        Fail(mor::Format("a class that can be created, found %s", cls->m_lpszClassName), tagOffset);
    }
    if (m_nesting >= kMaxNesting) {
        Fail(mor::Format("objects nested at most %d deep", kMaxNesting), tagOffset);
    }
    if (m_loadMap.size() > kMaxIndex) {
        Fail("at most 2147483647 objects and classes in one archive", tagOffset);
    }

    std::unique_ptr<CObject> created(cls->CreateObject());
    MOR_CHECK(created != nullptr,
              Fail(mor::Format("a class that can be created, found %s", cls->m_lpszClassName),
                   tagOffset));
    // While push_back can still throw, `created` owns the object and deletes it. Once it is in
    // m_loaded, the cleanup after a failed load finds it, even if the next append throws.
    m_loaded.push_back(created.get());
    CObject* object = created.release(); // m_loaded holds it from here on
    // Entered before Serialize, so references back to this object resolve while it is still being
    // read. Such a reference yields an object whose fields may not all be filled yet.
    m_loadMap.push_back(LoadEntry{cls, object, classEntry.schema});

    // A nested ReadObject replaces the schema, so the outer value is put back afterwards. An outer
    // Serialize can therefore still ask for its own schema after reading a child object.
    const unsigned outerSchema = m_nObjectSchema;
    m_nObjectSchema = classEntry.schema;
    ++m_nesting;
    object->Serialize(*this);
    --m_nesting;
    m_nObjectSchema = outerSchema;
    return object;
}

unsigned CArchive::GetObjectSchema() {
    const unsigned schema = m_nObjectSchema;
    // A Serialize that needs the schema more than once must keep the first answer.
    m_nObjectSchema = static_cast<unsigned>(-1);
    return schema;
}
