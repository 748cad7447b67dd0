// Fuzz entry point for the settings store's file layout: any bytes as a store file. A store
// that is read and saved must read back the same (every value, every other line, nothing turned
// foreign), and its text must not change by a second save. Then one value whose names and data
// come from the input is set: it must come back exactly, and no other line may change.
#include "fuzz/FuzzChecks.h"
#include "platform/win/RegistryStoreFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using mor::win::ParseStore;
using mor::win::SerializeStore;
using mor::win::StoreContents;
using mor::win::StoreState;

namespace {

// The lines that hold no value, byte for byte.
std::vector<std::string> OtherLines(const StoreContents& contents) {
    std::vector<std::string> lines;
    for (const mor::win::StoreLine& line : contents.lines) {
        if (!line.holdsValue) {
            lines.push_back(line.bytes);
        }
    }
    return lines;
}

bool SameValues(const StoreContents& a, const StoreContents& b) {
    if (a.state != b.state || a.ValueCount() != b.ValueCount() || OtherLines(a) != OtherLines(b)) {
        return false;
    }
    for (const auto& [names, line] : a.index) {
        const auto other = b.index.find(names);
        if (other == b.index.end() || a.lines[line].entry != b.lines[other->second].entry) {
            return false;
        }
    }
    return true;
}

// Saves and reads back; aborts unless the store comes back as it was.
StoreContents RoundTrip(const StoreContents& contents) {
    const std::string saved = SerializeStore(contents);
    StoreContents again = ParseStore(saved);
    if (!SameValues(contents, again) || SerializeStore(again) != saved) {
        fuzzcheck::Fail("a store saved and read again differs");
    }
    return again;
}

// The input cut at its first four 0xFF bytes: key, section, value name and data of one value.
struct NewValue {
    std::string_view names[3];
    std::string_view text;
};

NewValue CutValue(std::string_view bytes) {
    NewValue value;
    std::string_view* parts[] = {&value.names[0], &value.names[1], &value.names[2], &value.text};
    for (std::string_view* part : parts) {
        const size_t cut = bytes.find('\xff');
        *part = bytes.substr(0, cut);
        bytes = cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1);
    }
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const StoreContents first = ParseStore(bytes);
    if (first.state == StoreState::Foreign) {
        // Neither read nor ever written over.
        if (!first.lines.empty()) {
            fuzzcheck::Fail("a foreign file read with entries or kept lines");
        }
        return 0;
    }
    StoreContents contents = RoundTrip(first);

    const NewValue value = CutValue(bytes);
    if (value.names[0].empty() || value.names[1].empty() || value.names[2].empty()) {
        return 0; // the store refuses empty names
    }
    const bool isInt = !value.text.empty() && value.text.front() == '0';
    const int number = isInt ? int(value.text.size()) - 7 : 0;
    const size_t before = contents.ValueCount();
    const bool existed = contents.Find(value.names[0], value.names[1], value.names[2]) != nullptr;
    contents.Set(value.names[0], value.names[1], value.names[2], isInt, number,
                 isInt ? std::string() : std::string(value.text));
    if (contents.ValueCount() != before + (existed ? 0 : 1)) {
        fuzzcheck::Fail("setting a value changed the number of entries wrongly");
    }
    const StoreContents again = RoundTrip(contents);
    const auto* found = again.Find(value.names[0], value.names[1], value.names[2]);
    if (found == nullptr || found->isInt != isInt ||
        (isInt ? found->number != number : found->text != value.text)) {
        fuzzcheck::Fail("a value set reads back differently");
    }
    if (OtherLines(again) != OtherLines(first)) {
        fuzzcheck::Fail("other lines changed when a value was set");
    }
    return 0;
}
