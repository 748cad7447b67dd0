/*
 * Asks a FlashPoint card library which model its card is, and turns the raw answer into a Model3D
 * or ModelVga. RunProbe holds the shared sequence of load, locate, set up, query and clean up; the
 * public probes pass it a lambda that stores the answer in a local variable of theirs. The 3D
 * model comes from one parameter value, the VGA model from fields of the version record.
 */
#include "platform/capture/FlashPointProbe.h"

#include "platform/base/ByteReader.h"
#include "platform/capture/CardLibrary.h"

namespace mor::capture {

namespace {

// Loads the library and takes Locate, Init, the query and Cleanup; runs the query between
// Init and Cleanup when the card is located. False for no card.
template <class QueryFn, class Query>
bool RunProbe(std::string_view libraryName, const char* queryName, Query query) {
    // The library is unloaded when this local goes out of scope, so the query must not keep the
    // function pointer it is given.
    Result<CardLibrary> library = CardLibrary::Load(libraryName);
    if (!library) {
        return false;
    }
    auto locate = library.value().GetProc<FPV_LocateFn>("FPV_Locate");
    auto init = library.value().GetProc<FPV_InitFn>("FPV_Init");
    auto found = library.value().GetProc<QueryFn>(queryName);
    auto cleanup = library.value().GetProc<FPV_CleanupFn>("FPV_Cleanup");
    // Checked before the first call, so that Init is not run on a library that lacks the matching
    // Cleanup.
    if (!locate || !init || !found || !cleanup) {
        return false;
    }
    if (locate.value()() != 0) {
        return false;
    }
    init.value()();
    query(found.value());
    cleanup.value()();
    return true;
}

} // namespace

std::optional<int32_t> ProbeFlashPointMiscParm(std::string_view library, int16_t parameter) {
    int32_t value = -1;
    if (!RunProbe<FPV_GetMiscParmFn>(
            library, "FPV_GetMiscParm",
            [&](FPV_GetMiscParmFn getMiscParm) { getMiscParm(parameter, &value); })) {
        return std::nullopt;
    }
    return value;
}

FlashPoint3DProbe ProbeFlashPoint3D(std::string_view library) {
    const std::optional<int32_t> value = ProbeFlashPointMiscParm(library, 46);
    if (!value) {
        return {};
    }
    FlashPoint3DProbe probe{0, std::nullopt};
    // The range is tested before the cast: 1 gives Lite, while 7 leaves a completed probe with no
    // model.
    if (*value >= 0 && *value <= 2) {
        probe.model = static_cast<Model3D>(*value);
    }
    return probe;
}

FlashPointVgaProbe ProbeFlashPointVga(std::string_view library) {
    FPV_VersionInfo info{};
    if (!RunProbe<FPV_GetVersionInfoFn>(
            library, "FPV_GetVersionInfo",
            [&](FPV_GetVersionInfoFn getVersionInfo) { getVersionInfo(&info); })) {
        return {};
    }
    return {0, ModelFromVersionInfo(info)};
}

std::optional<ModelVga> ModelFromVersionInfo(const FPV_VersionInfo& info) {
    // The reads run in offset order: 6 skipped, bus at 6, memory at 8, 6 more skipped, flags at
    // 16, 8 skipped, variant at 28.
    ByteReader reader(info.bytes, sizeof info.bytes);
    reader.skip(6, "start");
    const uint16_t bus = reader.u16le("bus");
    const uint16_t memory = reader.u16le("memory");
    reader.skip(6, "reserved");
    const uint32_t flags = reader.u32le("flags");
    reader.skip(8, "reserved");
    const uint16_t variant = reader.u16le("variant");
    if (!reader.ok()) {
        return std::nullopt;
    }
    const bool lite = (flags & 0x20) != 0;
    const bool pci = (flags & 0x02) != 0;
    // Bus 0 decides by itself, whatever the flags and memory say, so this test has to come first.
    if (bus == 0) {
        return ModelVga::Isa;
    }
    if (!lite && !pci && memory == 0x800) {
        return ModelVga::Vga128With2MB;
    }
    if (lite && pci && variant != 2) {
        return ModelVga::LitePci;
    }
    if (!lite && !pci && memory == 0x1000) {
        return ModelVga::Vga128With4MB;
    }
    if (!lite && pci) {
        return ModelVga::PciWith2MB;
    }
    // Reached, for example, on bus 1 with flags 0x20, or with flags 0x22 and variant 2.
    return std::nullopt;
}

} // namespace mor::capture
