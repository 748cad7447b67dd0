#pragma once
// Values as a control host script writes and prints them.

#include "platform/base/Result.h"
#include "platform/com/Variant.h"

#include <string>
#include <string_view>

// A bag-file value ("I2 12", "BYTES 01 02"), a byte array as "UI1() 01 02", or a Basic
// literal: a whole number is an Integer when it fits, else a Long; a number with a point a
// Double; True and False; text in quotes.
mor::Result<mor::com::Variant> ScriptValue(std::string_view text);

// The value as the script prints it: as Describe() does, but a byte array whole
// ("Byte(3){01 02 03}"), however long.
std::string ShownValue(const mor::com::Variant& value);
