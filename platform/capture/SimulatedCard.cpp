/*
 * Plays a FlashPoint card in memory: it answers the card calls from a stored setting and remembers
 * what the caller configured. Init reads the setting, resets the state and starts a count that
 * further Init calls raise and Cleanup lowers; while the count is 0, every call but Locate and
 * Init fails. Locate reads the setting afresh and touches no card state. One mutex guards the
 * card's state and another the path of the setting store, which UseRegistryFile can change.
 */
#include "platform/capture/SimulatedCard.h"

#include "platform/base/Format.h"
#include "platform/capture/TestPatternStill.h"
#include "platform/win/RegistryStore.h"
#include "platform/win/WinPath.h"

#include <cstring>
#include <string_view>
#include <utility>

namespace mor::capture {

namespace {

constexpr std::string_view kSettingKey = "Morvest - Simulated Capture Card";
constexpr std::string_view kSettingSection = "Card";

constexpr int16_t kFailed = -1;
constexpr int16_t kMiscParmModel3D = 46;
constexpr int16_t kVideoRectWindow = 2;
constexpr int kAdjustmentMax = 63;
constexpr int kAdjustmentDefault = 32;

// Guards g_storeFile alone. Init takes it while holding m_lock, so code holding this one must not
// go on to take m_lock.
std::mutex g_storeLock;
std::filesystem::path g_storeFile;

// Answers a copy, so the store file is read after the lock has been released.
std::filesystem::path SettingStoreFile() {
    std::lock_guard<std::mutex> hold(g_storeLock);
    return g_storeFile.empty() ? win::RegistryStore::DefaultStorePath() : g_storeFile;
}

struct RecordFields {
    uint16_t bus;
    uint16_t memoryKB;
    uint32_t flags;
    uint16_t variant;
};

// One record per VGA model, in ModelVga order; each passes exactly one of the probe's tests.
constexpr std::array<RecordFields, 5> kVgaRecords = {{
    {0, 0x800, 0x00, 0},  // ISA
    {1, 0x800, 0x00, 0},  // 128, 2 MB
    {1, 0x800, 0x22, 0},  // Lite PCI
    {1, 0x1000, 0x00, 0}, // 128, 4 MB
    {1, 0x800, 0x02, 0},  // PCI, 2 MB
}};
constexpr RecordFields k3DRecord = {1, 0x1000, 0x02, 0};

// Low byte first, whatever the host's byte order: 0x0800 is stored as 00 08.
void Put16(FPV_VersionInfo& info, size_t offset, uint16_t value) {
    info.bytes[offset] = static_cast<unsigned char>(value & 0xff);
    info.bytes[offset + 1] = static_cast<unsigned char>(value >> 8);
}

// The low half goes first, so 0x22 is stored as 22 00 00 00.
void Put32(FPV_VersionInfo& info, size_t offset, uint32_t value) {
    Put16(info, offset, static_cast<uint16_t>(value & 0xffff));
    Put16(info, offset + 2, static_cast<uint16_t>(value >> 16));
}

} // namespace

// A text that matches none of the names leaves the CardSetting initialiser in place, which is how
// unknown texts come to count as the default.
CardSetting ReadCardSetting(const std::filesystem::path& storeFile) {
    const win::RegistryStore store(storeFile);
    CardSetting setting;
    const std::string present = store.GetString(kSettingKey, kSettingSection, "Present", "none");
    setting.has3D = EqualsNoCase(present, "3D card") || EqualsNoCase(present, "both");
    setting.hasVga = EqualsNoCase(present, "VGA card") || EqualsNoCase(present, "both");

    const std::string model3D = store.GetString(kSettingKey, kSettingSection, "Model3D", "Plus");
    if (EqualsNoCase(model3D, "Lite")) {
        setting.model3D = Model3D::Lite;
    } else if (EqualsNoCase(model3D, "Pro")) {
        setting.model3D = Model3D::Pro;
    }

    const std::string modelVga =
        store.GetString(kSettingKey, kSettingSection, "ModelVga", "128 2MB");
    static constexpr std::array<std::pair<std::string_view, ModelVga>, 5> kVgaNames = {{
        {"ISA", ModelVga::Isa},
        {"128 2MB", ModelVga::Vga128With2MB},
        {"Lite PCI", ModelVga::LitePci},
        {"128 4MB", ModelVga::Vga128With4MB},
        {"PCI 2MB", ModelVga::PciWith2MB},
    }};
    for (const auto& [name, model] : kVgaNames) {
        if (EqualsNoCase(modelVga, name)) {
            setting.modelVga = model;
        }
    }
    return setting;
}

// Takes effect at the next Locate, or the next Init that sets the card up; a card already set up
// keeps the setting it has.
void SimulatedCard::UseRegistryFile(std::filesystem::path storeFile) {
    std::lock_guard<std::mutex> hold(g_storeLock);
    g_storeFile = std::move(storeFile);
}

// Each kind looks at its own flag, so with "both" the two libraries each find their card.
// CardKind::None is never present.
bool SimulatedCard::PresentIn(const CardSetting& setting) const {
    return (m_kind == CardKind::FlashPoint3D && setting.has3D) ||
           (m_kind == CardKind::FlashPointVga && setting.hasVga);
}

// The caller must hold m_lock. Everything a previous session configured is dropped here, since
// Cleanup leaves it in place; the init count is left to Init.
void SimulatedCard::ResetCard(const CardSetting& setting) {
    m_setting = setting;
    m_config = VideoConfig{};
    m_adjustments.fill(kAdjustmentDefault);
    m_live = false;
    m_liveSource = 0;
    m_hasWindow = false;
    m_window = VideoWindow{};
    m_autoWindow = nullptr;
    m_autoWindowFlags = 0;
    m_maskDelay = 0;
}

int16_t SimulatedCard::Locate() {
    return PresentIn(ReadCardSetting(SettingStoreFile())) ? 0 : kFailed;
}

// Nested calls just raise the count and do not read the setting again, so the model cannot change
// under a caller. After two Init calls and one Cleanup the card still answers; the second Cleanup
// ends it.
int16_t SimulatedCard::Init() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_initCount > 0) {
        ++m_initCount;
        return 0;
    }
    const CardSetting setting = ReadCardSetting(SettingStoreFile());
    if (!PresentIn(setting)) {
        // The count stays at 0, so a failed Init needs no Cleanup.
        return kFailed;
    }
    ResetCard(setting);
    m_initCount = 1;
    return 0;
}

// A surplus call fails without lowering the count below 0, so the next Init still sets the card up
// properly.
int16_t SimulatedCard::Cleanup() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_initCount == 0) {
        return kFailed;
    }
    --m_initCount;
    return 0;
}

int16_t SimulatedCard::GetMiscParm(int16_t parameter, int32_t* value) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_initCount == 0 || value == nullptr) {
        return kFailed;
    }
    // The VGA card has no parameter here and fails even for 46. On failure the caller's value is
    // not written.
    if (m_kind == CardKind::FlashPoint3D && parameter == kMiscParmModel3D) {
        *value = static_cast<int32_t>(m_setting.model3D);
        return 0;
    }
    return kFailed;
}

int16_t SimulatedCard::GetVersionInfo(FPV_VersionInfo* info) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_initCount == 0 || info == nullptr) {
        return kFailed;
    }
    // The model serves as the table index, so kVgaRecords and the ModelVga enumerators must keep
    // the same order and count.
    const RecordFields& fields = m_kind == CardKind::FlashPointVga
                                     ? kVgaRecords[static_cast<size_t>(m_setting.modelVga)]
                                     : k3DRecord;
    // Clears whatever the caller's record held, so the bytes not written below read as zero.
    std::memset(info->bytes, 0, sizeof info->bytes);
    Put16(*info, 0, sizeof info->bytes);
    Put16(*info, 2, 0x0100);
    // The offsets must match those ModelFromVersionInfo reads. A Lite PCI card writes bus 1, flags
    // 0x22 and variant 0, which the probe turns back into LitePci.
    Put16(*info, 6, fields.bus);
    Put16(*info, 8, fields.memoryKB);
    Put32(*info, 16, fields.flags);
    Put16(*info, 28, fields.variant);
    return 0;
}

int16_t SimulatedCard::SetVideoConfig(int16_t input, int16_t standard, int16_t param3,
                                      int16_t param4) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_initCount == 0 || (standard != 0 && standard != 1)) {
        return kFailed;
    }
    m_config = VideoConfig{input, standard, param3, param4};
    return 0;
}

int16_t SimulatedCard::SetVideoAdjustments(int16_t adjustment, int16_t value) {
    std::lock_guard<std::mutex> hold(m_lock);
    // Adjustments 0 to 6 are accepted, 3 and 5 included. A value of 64 is refused, not clamped,
    // and the old one stays.
    if (m_initCount == 0 || adjustment < 0 || adjustment >= kAdjustments || value < 0 ||
        value > kAdjustmentMax) {
        return kFailed;
    }
    m_adjustments[static_cast<size_t>(adjustment)] = value;
    return 0;
}

int16_t SimulatedCard::GetVideoAdjustments(int16_t adjustment) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_initCount == 0 || adjustment < 0 || adjustment >= kAdjustments) {
        return kFailed;
    }
    // Stored values stay within 0 to 63, so none can be mistaken for the failure answer; one not
    // set since Init reads 32.
    return static_cast<int16_t>(m_adjustments[static_cast<size_t>(adjustment)]);
}

int16_t SimulatedCard::SetVideoWindow(int16_t left, int16_t top, int16_t width, int16_t height,
                                      int16_t show) {
    std::lock_guard<std::mutex> hold(m_lock);
    // An empty rectangle is refused and the previous window stays in force. Left and top may be
    // negative.
    if (m_initCount == 0 || width <= 0 || height <= 0) {
        return kFailed;
    }
    m_window = VideoWindow{left, top, width, height, show};
    m_hasWindow = true;
    return 0;
}

int16_t SimulatedCard::AutoWindow(void* window, int16_t x, int16_t y, int16_t width, int16_t height,
                                  int32_t flags) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_initCount == 0 || window == nullptr) {
        return kFailed;
    }
    // The handle is stored as it comes and not dereferenced.
    m_autoWindow = window;
    m_autoWindowFlags = flags;
    return 0;
}

int16_t SimulatedCard::VideoLive(int16_t on, int16_t source) {
    std::lock_guard<std::mutex> hold(m_lock);
    // Anything but 0 or 1 is refused before the live state or the source changes.
    if (m_initCount == 0 || (on != 0 && on != 1)) {
        return kFailed;
    }
    m_live = on == 1;
    m_liveSource = source;
    return 0;
}

int16_t SimulatedCard::GetLiveStatus() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_initCount == 0) {
        return kFailed;
    }
    return m_live ? 1 : 0;
}

int16_t SimulatedCard::SaveFile(const char* path, int16_t x, int16_t y, int16_t width,
                                int16_t height, int16_t bitsPerPixel) {
    {
        // The lock covers just the count test, so writing the file does not hold up other calls;
        // nothing after this block reads the card's state.
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_initCount == 0) {
            return kFailed;
        }
    }
    // The path is tested before it is converted, and 24 is the one depth accepted.
    if (path == nullptr || path[0] == '\0' || bitsPerPixel != 24) {
        return kFailed;
    }
    // The console names its stills the Windows way ("c:\korvan32\capture\...").
    const Result<std::filesystem::path> native = win::ToNativePath(path);
    if (!native) {
        return kFailed;
    }
    const Result<void> written = WriteTestPatternStill(native.value(), width, height);
    return written.ok() ? 0 : kFailed;
}

int16_t SimulatedCard::GetVideoRect(int16_t selector, int32_t* x, int32_t* y, int32_t* width,
                                    int32_t* height) {
    std::lock_guard<std::mutex> hold(m_lock);
    // m_hasWindow tells a window that was set from the zeroed one after a reset. The pointers are
    // all tested before the first write, so a failed call leaves the four values untouched.
    if (m_initCount == 0 || selector != kVideoRectWindow || !m_hasWindow || x == nullptr ||
        y == nullptr || width == nullptr || height == nullptr) {
        return kFailed;
    }
    *x = m_window.left;
    *y = m_window.top;
    *width = m_window.width;
    *height = m_window.height;
    return 0;
}

int16_t SimulatedCard::SetMaskDelay(int16_t delay) {
    std::lock_guard<std::mutex> hold(m_lock);
    // The kind of card is not tested here; what limits the call to the VGA card is that its
    // library alone exports it.
    if (m_initCount == 0 || delay < 0) {
        return kFailed;
    }
    m_maskDelay = delay;
    return 0;
}

} // namespace mor::capture
