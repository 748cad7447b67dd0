#pragma once
// The stored fields of the site classes, described once: each class lists its fields (name,
// kind and how to read one from an object) in the order the class declares them, its base's
// first. Whatever walks a site object's fields (archive-dump, the record tests) walks this
// list, so a field added to a class is added here and nowhere else.

#include "platform/afx/Geometry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

class CObject;
class CSite;

// What a field holds; the values of FieldValue come in this order.
enum class FieldKind {
    None = 0,
    Point,      // two 32-bit ints
    Text,       // a string
    Byte,       // 8-bit unsigned
    Word,       // 16-bit unsigned
    Int,        // 32-bit signed
    Words,      // a fixed run of 16-bit words
    Collection, // a framework collection or a grant map, an object of its own
};

using FieldValue = std::variant<std::monostate, CPoint, std::string_view, uint8_t, uint16_t,
                                int32_t, std::span<const uint16_t>, const CObject*>;

struct SiteField {
    std::string_view name;
    FieldKind kind = FieldKind::None;
    // Reads the field of an object of the describing class (or one derived from it). The
    // value refers into the object: keep it no longer than the object.
    FieldValue (*get)(const CSite& site) = nullptr;
    // A stored secret (a user's password): whatever prints fields names it, never its value.
    bool secret = false;
};

namespace site_fields {

template <class T>
struct IsWordRun : std::false_type {};
template <size_t N>
struct IsWordRun<std::array<uint16_t, N>> : std::true_type {};

template <class T>
constexpr FieldKind KindOf() {
    if constexpr (std::is_same_v<T, CPoint>) {
        return FieldKind::Point;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return FieldKind::Text;
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        return FieldKind::Byte;
    } else if constexpr (std::is_same_v<T, uint16_t>) {
        return FieldKind::Word;
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return FieldKind::Int;
    } else if constexpr (IsWordRun<T>::value) {
        return FieldKind::Words;
    } else {
        static_assert(std::is_base_of_v<CObject, T>, "a site field of a kind not described");
        return FieldKind::Collection;
    }
}

} // namespace site_fields

// The description of `Class`'s field `Member`: Field<CAlarmSite, &CAlarmSite::m_Words>("m_Words").
// The kind follows from the member's type, so it always matches what `get` returns.
template <class Class, auto Member>
constexpr SiteField Field(std::string_view name) {
    static_assert(std::is_base_of_v<CSite, Class>);
    using Type = std::remove_cvref_t<decltype(std::declval<const Class&>().*Member)>;
    constexpr FieldKind kind = site_fields::KindOf<Type>();
    return {name, kind, [](const CSite& site) -> FieldValue {
                const Type& value = static_cast<const Class&>(site).*Member;
                constexpr auto at = std::in_place_index<static_cast<size_t>(kind)>;
                if constexpr (kind == FieldKind::Words) {
                    return FieldValue(at, std::span<const uint16_t>(value));
                } else if constexpr (kind == FieldKind::Collection) {
                    return FieldValue(at, static_cast<const CObject*>(&value));
                } else if constexpr (kind == FieldKind::Text) {
                    return FieldValue(at, std::string_view(value));
                } else {
                    return FieldValue(at, value);
                }
            }};
}

// A derived class's list: its base's fields, then its own.
std::vector<SiteField> JoinFields(std::span<const SiteField> base, std::span<const SiteField> own);
