#pragma once
// The calls of one FlashPoint card library, taken by name once the card is known to be there,
// and the back-end that the two FlashPoint builds share: they differ in the library, the card
// kind they accept and the flags of FPV_AutoWindow.

#include "console/app/BuildVariant.h"
#include "platform/capture/CardLibrary.h"
#include "platform/capture/FlashPoint.h"

#include <string>

class FlashPointCapture : public CaptureVariant {
public:
    struct Card {
        CaptureBackEnd backEnd;  // FlashPoint3D or FlashPoint128
        const char* library;     // "fp3d32.dll" or "fpv32.dll"
        int acceptedKind;        // the capture kind this build runs with
        const char* refusal;     // the message for the other card
        int32_t autoWindowFlags; // 0x1040E or 0x40E
    };

    explicit FlashPointCapture(Card card) : m_card(card) {}
    ~FlashPointCapture() override;

    CaptureBackEnd BackEnd() const override { return m_card.backEnd; }
    bool ProbesCards() const override { return true; }
    const char* CardRefusal(int captureKind) const override;
    bool RequiresScreenHeight600() const override { return true; }

    bool OpenCard(int captureKind) override;
    void CloseCard() override;

    int16_t SetVideoConfig(int16_t input, int16_t standard, int16_t param3,
                           int16_t param4) override;
    int16_t SetVideoAdjustments(int16_t adjustment, int16_t value) override;
    int16_t GetVideoAdjustments(int16_t adjustment) override;
    int16_t SetVideoWindow(int16_t left, int16_t top, int16_t width, int16_t height,
                           int16_t show) override;
    int32_t AutoWindowFlags() const override { return m_card.autoWindowFlags; }
    int16_t AutoWindow(HWND window, int32_t flags) override;
    int16_t VideoLive(int16_t on, int16_t source) override;
    int16_t SaveFile(const char* path, int16_t x, int16_t y, int16_t width,
                     int16_t height) override;
    int16_t GetVideoRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) override;
    // Gives the video window the card's calls for its stills.
    void AfterStartupSettings(CMor3App& app) override;

private:
    // The window's card set-up: composite input, brightness 58; the 128 card's mask delay and
    // adjustments from the profile.
    void SetUpVideo();

    Card m_card;
    mor::capture::CardLibrary m_library;
    bool m_bInitialised = false;
    FPV_CleanupFn m_cleanup = nullptr;
    FPV_SetVideoConfigFn m_setVideoConfig = nullptr;
    FPV_SetVideoAdjustmentsFn m_setVideoAdjustments = nullptr;
    FPV_GetVideoAdjustmentsFn m_getVideoAdjustments = nullptr;
    FPV_SetVideoWindowFn m_setVideoWindow = nullptr;
    FPV_AutoWindowFn m_autoWindow = nullptr;
    FPV_VideoLiveFn m_videoLive = nullptr;
    FPV_SaveFileFn m_saveFile = nullptr;
    FPV_GetVideoRectFn m_getVideoRect = nullptr;
};
