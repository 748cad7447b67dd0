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

// The field `name` through the Value reader `read`; `none` for Null.
template <typename T, typename Row>
mor::Result<T> FieldOr(const Row& rs, std::string_view name, T none,
                       mor::Result<T> (dao::Value::*read)() const) {
    auto value = rs.GetField(name);
    DAO_TRY(value);
    if (value.value().IsNull()) {
        return none;
    }
    return (value.value().*read)();
}

template <typename Row>
mor::Result<int32_t> LongField(const Row& rs, std::string_view name) {
    return FieldOr<int32_t>(rs, name, 0, &dao::Value::AsLong);
}

template <typename Row>
mor::Result<uint32_t> TimeField(const Row& rs, std::string_view name) {
    return FieldOr<uint32_t>(rs, name, 0u, &dao::Value::AsUnsigned);
}

template <typename Row>
mor::Result<uint8_t> ByteField(const Row& rs, std::string_view name) {
    return FieldOr<uint8_t>(rs, name, uint8_t{0}, &dao::Value::AsByte);
}

template <typename Row>
mor::Result<std::string> TextField(const Row& rs, std::string_view name) {
    return FieldOr<std::string>(rs, name, std::string(), &dao::Value::AsText);
}

// A field read by one of the readers above, kept in `target` when the read worked.
template <typename Target, typename Read>
mor::Result<void> ReadInto(Target& target, mor::Result<Read> read) {
    DAO_TRY(read);
    target = std::move(read).value();
    return mor::Ok();
}

} // namespace mor::readerctl::alarmdb
