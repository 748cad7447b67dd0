#pragma once
// Reads the collections of a data file in their file order and prints every object as
// indented text: class, schema, each field as its class describes it (SiteFields.h), nested
// objects. An object met a second time is printed as a reference to the first. The text is
// UTF-8, as a terminal reads it: a text field's characters as they read, control characters
// escaped (\xHH).

#include "console/site/DataFileLayout.h"
#include "platform/base/Result.h"

#include <cstddef>
#include <span>
#include <string>

mor::Result<std::string> DumpDataFile(std::span<const std::byte> bytes, DataFileKind kind);
