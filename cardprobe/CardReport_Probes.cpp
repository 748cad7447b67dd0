// The seven card probes. Each loads its card's library by name only for the probe and takes
// every entry point it calls before calling any: a library without one of them is no card.
// A found model puts its text into its report slot.

#include "cardprobe/CardEntryPoints.h"
#include "cardprobe/CardReport.h"

#include "platform/base/ByteReader.h"
#include "platform/capture/CardLibrary.h"
#include "platform/capture/FlashPointProbe.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace {

using mor::capture::CardLibrary;

// Indexed by the numeric value of the probe's model, so the order must follow that enumeration.
// The same holds for k3DTexts.
constexpr const char* kVgaTexts[5] = {
    "FlashPoint ISA - 2 MB Memory (3020)",
    "FlashPoint 128 - 2MB Memory (3070)",
    "FlashPoint Lite PCI or 128 Lite PCI - 2 MB Memory (3050 or 3085)",
    "FlashPoint 128 - 4MB Memory (3075)",
    "FlashPoint PCI - 2 MB Memory (3030)",
};
constexpr const char* k3DTexts[3] = {
    "FlashPoint 3D Plus (3252 or 3262)",
    "FlashPoint 3D Lite (3250 or 3260)",
    "FlashPoint 3D Pro (3254 or 3264)",
};

// Model numbers are added to these bases. The VGA cards fill slots 0 to 4 and the 3D cards 8 to
// 10, the ranges AddAdvice tests when it picks its advice.
constexpr int kFirstVgaSlot = 0;
constexpr int kFirst3DSlot = 8;

// The 32-bit flags at offset 16 of a 64-byte version record.
uint32_t VersionFlags(const unsigned char (&record)[64]) {
    mor::ByteReader reader(record, sizeof record);
    // The flags are bytes 16 to 19, lowest byte first: 00 08 00 00 reads as 0x800.
    reader.skip(16, "start");
    const uint32_t flags = reader.u32le("flags");
    return reader.ok() ? flags : 0;
}

// Takes one entry point by name; false when the library lacks it.
template <class Fn>
bool Take(const CardLibrary& library, const char* name, Fn& call) {
    mor::Result<Fn> found = library.GetProc<Fn>(name);
    if (!found) {
        return false;
    }
    // Written only on success, so a missing entry point leaves the caller's pointer as it was.
    call = found.value();
    return true;
}

// Loads a card library for one probe and lets takeAll take its entry points; nothing when the
// library is missing or lacks one of them.
template <class TakeAll>
std::optional<CardLibrary> LoadCard(std::string_view name, TakeAll takeAll) {
    mor::Result<CardLibrary> library = CardLibrary::Load(name);
    // The entry points are looked up only in a library that loaded. A lookup that fails part way
    // may leave some pointers set, so callers must test the returned optional and not the
    // pointers.
    if (!library || !takeAll(library.value())) {
        return std::nullopt;
    }
    // Ownership passes to the probe, which keeps the library in a local for as long as it calls
    // the entry points.
    return std::move(library.value());
}

} // namespace

int CCardReport::ProbeXPressCard() {
    constexpr int16_t kBoard = 0;
    XPM_LocateFn locate = nullptr;
    XPM_InitFn init = nullptr;
    XPM_GetVersionInfoFn getVersionInfo = nullptr;
    XPM_CleanupFn cleanup = nullptr;
    const std::optional<CardLibrary> card = LoadCard("xpressm.dll", [&](const CardLibrary& c) {
        return Take(c, "XPM_Locate", locate) && Take(c, "XPM_Init", init) &&
               Take(c, "XPM_GetVersionInfo", getVersionInfo) && Take(c, "XPM_Cleanup", cleanup);
    });
    // The library is tested first: without it locate may still be null. A card that is not located
    // returns before init, so it needs no cleanup.
    if (!card || locate(kBoard) != 0) {
        return -1;
    }
    init(kBoard);
    unsigned char record[64] = {};
    getVersionInfo(kBoard, record);
    // The record is the probe's own buffer, so the card can be released before the flags are read.
    cleanup(kBoard);
    const uint32_t flags = VersionFlags(record);
    // Bit 0x800 decides before bit 0x02 is looked at: 0x802 is a Pro, 0x002 a Lite, and 0 a Plus.
    // A record left all zero therefore also reports a Plus.
    if ((flags & 0x800) != 0) {
        m_Slots[17] = "XPress Pro (Part Number 3320)";
    } else if ((flags & 0x02) == 0) {
        m_Slots[18] = "XPress Plus (Part Number 3310)";
    } else {
        m_Slots[19] = "XPress Lite (Part Number 3315)";
    }
    return 0;
}

// Works like the XPress probe, but the calls take no board number and a single flag bit tells the
// two models apart.
int CCardReport::ProbeFlashBusMXCard() {
    FB_LocateFn locate = nullptr;
    FB_InitFn init = nullptr;
    FB_GetMiscParmFn getMiscParm = nullptr;
    FB_GetVersionInfoFn getVersionInfo = nullptr;
    FB_CleanupFn cleanup = nullptr;
    const std::optional<CardLibrary> card = LoadCard("fbusmx.dll", [&](const CardLibrary& c) {
        return Take(c, "FB_Locate", locate) && Take(c, "FB_Init", init) &&
               Take(c, "FB_GetMiscParm", getMiscParm) &&
               Take(c, "FB_GetVersionInfo", getVersionInfo) && Take(c, "FB_Cleanup", cleanup);
    });
    if (!card || locate() != 0) {
        return -1;
    }
    init();
    // Asked as the card's own utility asks; its answer tells nothing here.
    int32_t unused = 0;
    getMiscParm(48, &unused);
    unsigned char record[64] = {};
    getVersionInfo(record);
    cleanup();
    // Any record without bit 0x20, an all-zero one included, counts as the 332, so a located card
    // always fills a slot.
    if ((VersionFlags(record) & 0x20) != 0) {
        m_Slots[14] = "FlashBus MX 132 (Part Number 3140)";
    } else {
        m_Slots[16] = "FlashBus MX 332 (Part Number 3142)";
    }
    return 0;
}

// Locates through the multi-board call instead of FB_Locate, and is the one probe here that can
// still answer -1 after initialising the card.
int CCardReport::ProbeFlashBusMVCard() {
    constexpr int16_t kLocateRequest = 3;
    constexpr int16_t kBoard = 0;
    FB_MultiBoardFn multiBoard = nullptr;
    FB_InitFn init = nullptr;
    FB_GetVersionInfoFn getVersionInfo = nullptr;
    FB_CleanupFn cleanup = nullptr;
    const std::optional<CardLibrary> card = LoadCard("fbus32.dll", [&](const CardLibrary& c) {
        return Take(c, "FB_MultiBoard", multiBoard) && Take(c, "FB_Init", init) &&
               Take(c, "FB_GetVersionInfo", getVersionInfo) && Take(c, "FB_Cleanup", cleanup);
    });
    if (!card || multiBoard(kLocateRequest, kBoard) != 0) {
        return -1;
    }
    init();
    unsigned char record[64] = {};
    getVersionInfo(record);
    cleanup();
    const uint32_t flags = VersionFlags(record);
    // Two bits give four cases: 0x100 alone is the Pro, 0x120 the Plus, 0x20 alone the Lite, and
    // neither means no known model, which leaves the slots untouched.
    const bool pro = (flags & 0x100) != 0;
    const bool lite = (flags & 0x20) != 0;
    if (pro && !lite) {
        m_Slots[11] = "FlashBus MV Pro (Part Number 3045)";
    } else if (pro && lite) {
        m_Slots[12] = "FlashBus MV Plus (Part Number 3046)";
    } else if (lite) {
        m_Slots[13] = "FlashBus MV Lite (Part Number 3047)";
    } else {
        return -1;
    }
    return 0;
}

int CCardReport::ProbeFlashPoint3DCard() {
    const mor::capture::FlashPoint3DProbe probe = mor::capture::ProbeFlashPoint3D();
    // The model and the result are separate answers: the slot is filled only when there is a
    // model, while the result is passed on either way.
    if (probe.model) {
        const auto model = static_cast<int>(*probe.model);
        m_Slots[static_cast<size_t>(kFirst3DSlot + model)] = k3DTexts[model];
    }
    return probe.result;
}

int CCardReport::ProbeFlashPointVgaCard() {
    const mor::capture::FlashPointVgaProbe probe = mor::capture::ProbeFlashPointVga();
    if (probe.model) {
        const auto model = static_cast<int>(*probe.model);
        m_Slots[static_cast<size_t>(kFirstVgaSlot + model)] = kVgaTexts[model];
    }
    return probe.result;
}

int CCardReport::ProbeIntrigueCard() {
    const std::optional<int32_t> value = mor::capture::ProbeFlashPointMiscParm("fpi32.dll", 31);
    if (!value) {
        return -1;
    }
    // The slots run against the model numbers: 0 goes to slot 7, 1 to slot 6 and 2 to slot 5.
    const int32_t model = *value;
    switch (model) {
    case 0:
        m_Slots[7] = "FlashPoint Intrigue Lite (Part Number 3115)";
        break;
    case 1:
        m_Slots[6] = "FlashPoint Intrigue Plus (Part Number 3110)";
        break;
    case 2:
        m_Slots[5] = "FlashPoint Intrigue Pro (Part Number 3120)";
        break;
    // Another value still answers 0 but fills no slot, so AddAdvice does not count it as a card.
    default:
        break;
    }
    return 0;
}

// Locating is the whole test: no version record is read, so there is one text for every card of
// this library and nothing to initialise or clean up.
int CCardReport::ProbeLightningCard() {
    XP_LocateFn locate = nullptr;
    const std::optional<CardLibrary> card = LoadCard(
        "lightning.dll", [&](const CardLibrary& c) { return Take(c, "XP_Locate", locate); });
    if (!card || locate() != 0) {
        return -1;
    }
    // The last slot AddAdvice counts, just below its blank row at 21.
    m_Slots[20] = "XPress Lightning";
    return 0;
}
