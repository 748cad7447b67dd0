#pragma once
// The alarm database class's readers of one field, from a recordset or a walk's row: Null reads
// as zero or empty, as the class has always read its rows.

#include "platform/base/Result.h"
#include "platform/dao/Dao.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace mor::readerctl::alarmdb {

template <typename Row>
mor::Result<int32_t> LongField(const Row& rs, std::string_view name) {
    auto value = rs.GetField(name);
    DAO_TRY(value);
    if (value.value().IsNull()) {
        return 0;
    }
    return value.value().AsLong();
}

template <typename Row>
mor::Result<uint32_t> TimeField(const Row& rs, std::string_view name) {
    auto value = rs.GetField(name);
    DAO_TRY(value);
    if (value.value().IsNull()) {
        return 0u;
    }
    return value.value().AsUnsigned();
}

template <typename Row>
mor::Result<uint8_t> ByteField(const Row& rs, std::string_view name) {
    auto value = rs.GetField(name);
    DAO_TRY(value);
    if (value.value().IsNull()) {
        return uint8_t{0};
    }
    return value.value().AsByte();
}

template <typename Row>
mor::Result<std::string> TextField(const Row& rs, std::string_view name) {
    auto value = rs.GetField(name);
    DAO_TRY(value);
    if (value.value().IsNull()) {
        return std::string();
    }
    return value.value().AsText();
}

// A field read by one of the readers above, kept in `target` when the read worked.
template <typename Target, typename Read>
mor::Result<void> ReadInto(Target& target, mor::Result<Read> read) {
    DAO_TRY(read);
    target = std::move(read).value();
    return mor::Ok();
}

} // namespace mor::readerctl::alarmdb
