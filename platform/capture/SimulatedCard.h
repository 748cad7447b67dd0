#pragma once
// The simulated FlashPoint card behind one card library. Whether a card is in the PC, and
// which model, comes from the per-user registry, key "Morvest - Simulated Capture Card",
// section "Card":
//   "Present"   "3D card", "VGA card", "both" or "none" (default "none")
//   "Model3D"   "Plus", "Lite" or "Pro" (default "Plus")
//   "ModelVga"  "ISA", "128 2MB", "Lite PCI", "128 4MB" or "PCI 2MB" (default "128 2MB")
// The setting is read afresh by each FPV_Locate and by the FPV_Init that sets the card up, so
// a test can change the card between calls. Unknown texts count as the default.

#include "platform/capture/FlashPoint.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

namespace mor::capture {

enum class CardKind {
    None = 0,
    FlashPoint3D,
    FlashPointVga,
};

struct CardSetting {
    bool has3D = false;
    bool hasVga = false;
    Model3D model3D = Model3D::Plus;
    ModelVga modelVga = ModelVga::Vga128With2MB;
};

CardSetting ReadCardSetting(const std::filesystem::path& storeFile);

class SimulatedCard {
public:
    explicit SimulatedCard(CardKind kind) : m_kind(kind) {}

    // The registry store the setting is read from; empty means the per-user default store.
    static void UseRegistryFile(std::filesystem::path storeFile);

    int16_t Locate();
    int16_t Init();
    int16_t Cleanup();
    int16_t GetMiscParm(int16_t parameter, int32_t* value);
    int16_t GetVersionInfo(FPV_VersionInfo* info);
    int16_t SetVideoConfig(int16_t input, int16_t standard, int16_t param3, int16_t param4);
    int16_t SetVideoAdjustments(int16_t adjustment, int16_t value);
    int16_t GetVideoAdjustments(int16_t adjustment);
    int16_t SetVideoWindow(int16_t left, int16_t top, int16_t width, int16_t height, int16_t show);
    int16_t AutoWindow(void* window, int16_t x, int16_t y, int16_t width, int16_t height,
                       int32_t flags);
    int16_t VideoLive(int16_t on, int16_t source);
    int16_t GetLiveStatus();
    int16_t SaveFile(const char* path, int16_t x, int16_t y, int16_t width, int16_t height,
                     int16_t bitsPerPixel);
    int16_t GetVideoRect(int16_t selector, int32_t* x, int32_t* y, int32_t* width, int32_t* height);
    int16_t SetMaskDelay(int16_t delay);

private:
    bool PresentIn(const CardSetting& setting) const;
    void ResetCard(const CardSetting& setting);

    struct VideoConfig {
        int input = 0;
        int standard = 0;
        int param3 = 0;
        int param4 = 0;
    };
    struct VideoWindow {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        int show = 0;
    };

    static constexpr int kAdjustments = 7;

    std::mutex m_lock;
    const CardKind m_kind;
    int m_initCount = 0;
    CardSetting m_setting;
    VideoConfig m_config;
    std::array<int, kAdjustments> m_adjustments{};
    bool m_live = false;
    int m_liveSource = 0;
    bool m_hasWindow = false;
    VideoWindow m_window;
    void* m_autoWindow = nullptr;
    int32_t m_autoWindowFlags = 0;
    int m_maskDelay = 0;
};

// The one card of the library this code is built into; each card library defines it.
SimulatedCard& TheCard();

} // namespace mor::capture
