/*
 * Drives a FlashPoint card through functions looked up by name in the library that the Card
 * description names. OpenCard loads the library, starts the card and fills the function pointers;
 * thin wrappers call through them and answer -1 when a pointer is null; CloseCard undoes it all.
 * AfterStartupSettings hands some of those wrappers to the video window as callbacks, so the
 * window can use the card without knowing the library.
 */
#include "console/builds/FlashPointCard.h"

#include "console/app/CMor3App.h"
#include "console/builds/LiveCameraSteering.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/services/CLogEntry.h"
#include "platform/win/WinPath.h"

namespace {

// The card's brightness adjustment.
constexpr int16_t kBrightness = 2;

// Null stands for a function that could not be found in the library; callers test for it before
// use.
template <class Fn>
Fn Take(const mor::capture::CardLibrary& library, const char* name) {
    auto fn = library.GetProc<Fn>(name);
    return fn ? fn.value() : nullptr;
}

} // namespace

FlashPointCapture::~FlashPointCapture() {
    CloseCard();
}

// A PC without a card is not refused: only a kind that is neither None nor the accepted one gives
// the text.
const char* FlashPointCapture::CardRefusal(int captureKind) const {
    const bool otherCard = captureKind != CaptureKind::None && captureKind != m_card.acceptedKind;
    return otherCard ? m_card.refusal : nullptr;
}

// An earlier card is closed first, so a false answer leaves no card open and the wrappers
// answering -1. The kind must match exactly, which keeps one card's library from being started on
// the other.
bool FlashPointCapture::OpenCard(int captureKind) {
    CloseCard();
    if (captureKind != m_card.acceptedKind) {
        return false;
    }
    mor::Result<mor::capture::CardLibrary> library =
        mor::capture::CardLibrary::Load(m_card.library);
    if (!library) {
        return false;
    }
    m_library = std::move(library.value());
    auto init = Take<FPV_InitFn>(m_library, "FPV_Init");
    m_cleanup = Take<FPV_CleanupFn>(m_library, "FPV_Cleanup");
    // Init and cleanup are required; the functions looked up further down may be missing.
    // m_cleanup is cleared before the library is freed, as it would point into unloaded code, and
    // m_bInitialised is still false here, so CloseCard does not call cleanup for a card that never
    // started.
    if (!init || !m_cleanup || init() == -1) {
        m_cleanup = nullptr;
        m_library.Free();
        return false;
    }
    m_bInitialised = true;
    m_setVideoConfig = Take<FPV_SetVideoConfigFn>(m_library, "FPV_SetVideoConfig");
    m_setVideoAdjustments = Take<FPV_SetVideoAdjustmentsFn>(m_library, "FPV_SetVideoAdjustments");
    m_getVideoAdjustments = Take<FPV_GetVideoAdjustmentsFn>(m_library, "FPV_GetVideoAdjustments");
    m_setVideoWindow = Take<FPV_SetVideoWindowFn>(m_library, "FPV_SetVideoWindow");
    m_autoWindow = Take<FPV_AutoWindowFn>(m_library, "FPV_AutoWindow");
    m_videoLive = Take<FPV_VideoLiveFn>(m_library, "FPV_VideoLive");
    m_saveFile = Take<FPV_SaveFileFn>(m_library, "FPV_SaveFile");
    m_getVideoRect = Take<FPV_GetVideoRectFn>(m_library, "FPV_GetVideoRect");
    SetUpVideo();
    return true;
}

// OpenCard calls this once the function pointers are filled, because the steps go through them.
// The configuration and brightness apply to both cards; the profile values below go only to the
// FlashPoint 128.
void FlashPointCapture::SetUpVideo() {
    // Failures are silent: the window then shows nothing live.
    if (SetVideoConfig(0, 0, 1, 0) == -1 || SetVideoAdjustments(kBrightness, 58) == -1) {
        return;
    }
    if (m_card.backEnd != CaptureBackEnd::FlashPoint128) {
        return;
    }
    CMor3App* app = GetMor3App();
    if (!app) {
        return;
    }
    const ConsoleSettings settings = app->Settings();
    if (const int delay = settings.Get(Profile::MaskDelay); delay != 0) {
        if (auto setMaskDelay = Take<FPV_SetMaskDelayFn>(m_library, "FPV_SetMaskDelay")) {
            setMaskDelay(static_cast<int16_t>(delay));
        }
    }
    const std::pair<const Setting*, int16_t> adjustments[] = {{&Profile::Contrast, 4},
                                                              {&Profile::Hue, 0},
                                                              {&Profile::Saturation, 1},
                                                              {&Profile::Sharpness, 6}};
    // The number beside each setting is the adjustment passed to the card: a Contrast of 40
    // becomes SetVideoAdjustments(4, 40), while a Hue of 0 makes no call.
    for (const auto& [setting, adjustment] : adjustments) {
        if (const int value = settings.Get(*setting); value != 0) {
            SetVideoAdjustments(adjustment, static_cast<int16_t>(value));
        }
    }
}

// Cleanup must run before Free, since its code lies in the library. The pointers are cleared so
// that none outlives the library. A second call finds m_bInitialised false and skips cleanup, so
// OpenCard and the destructor can call this whether or not a card is open.
void FlashPointCapture::CloseCard() {
    if (m_bInitialised && m_cleanup) {
        m_cleanup();
    }
    m_bInitialised = false;
    m_cleanup = nullptr;
    m_setVideoConfig = nullptr;
    m_setVideoAdjustments = nullptr;
    m_getVideoAdjustments = nullptr;
    m_setVideoWindow = nullptr;
    m_autoWindow = nullptr;
    m_videoLive = nullptr;
    m_saveFile = nullptr;
    m_getVideoRect = nullptr;
    m_library.Free();
}

int16_t FlashPointCapture::SetVideoConfig(int16_t input, int16_t standard, int16_t param3,
                                          int16_t param4) {
    return m_setVideoConfig ? m_setVideoConfig(input, standard, param3, param4) : -1;
}

int16_t FlashPointCapture::SetVideoAdjustments(int16_t adjustment, int16_t value) {
    return m_setVideoAdjustments ? m_setVideoAdjustments(adjustment, value) : -1;
}

int16_t FlashPointCapture::GetVideoAdjustments(int16_t adjustment) {
    return m_getVideoAdjustments ? m_getVideoAdjustments(adjustment) : -1;
}

int16_t FlashPointCapture::SetVideoWindow(int16_t left, int16_t top, int16_t width, int16_t height,
                                          int16_t show) {
    return m_setVideoWindow ? m_setVideoWindow(left, top, width, height, show) : -1;
}

int16_t FlashPointCapture::AutoWindow(HWND window, int32_t flags) {
    return m_autoWindow ? m_autoWindow(window, 0, 0, 0, 0, flags) : -1;
}

int16_t FlashPointCapture::VideoLive(int16_t on, int16_t source) {
    return m_videoLive ? m_videoLive(on, source) : -1;
}

int16_t FlashPointCapture::SaveFile(const char* path, int16_t x, int16_t y, int16_t width,
                                    int16_t height) {
    return m_saveFile ? m_saveFile(path, x, y, width, height, 24, 0, 0, -1) : -1;
}

int16_t FlashPointCapture::GetVideoRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    return m_getVideoRect ? m_getVideoRect(2, x, y, width, height) : -1;
}

// The card callbacks hold this object by address, so it must outlive the video window's use of
// them. They go through the wrappers, so after CloseCard they answer -1 instead of calling into a
// freed library.
void FlashPointCapture::AfterStartupSettings(CMor3App& app) {
    if (!app.MainFrame()) {
        return;
    }
    CMor3App* owner = &app;
    VideoCard card;
    card.kind = app.CaptureKindFound();
    card.videoLive = [this](int on) { return VideoLive(static_cast<int16_t>(on), 2); };
    card.saveFile = [this](const std::string& path, int x, int y, int w, int h) {
        return SaveFile(path.c_str(), static_cast<int16_t>(x), static_cast<int16_t>(y),
                        static_cast<int16_t>(w), static_cast<int16_t>(h));
    };
    card.getVideoRect = [this](int& x, int& y, int& w, int& h) {
        // The card writes 32-bit values through pointers, so the int references are copied in and
        // out. The copy starts from the caller's values: if the function is missing, they come
        // back unchanged with -1.
        int32_t rect[4] = {x, y, w, h};
        const int answer = GetVideoRect(&rect[0], &rect[1], &rect[2], &rect[3]);
        x = rect[0];
        y = rect[1];
        w = rect[2];
        h = rect[3];
        return answer;
    };
    app.MainFrame()->m_wndVideo.SetHost(VideoScreenHost{
        .card = std::move(card),
        .captureFileName =
            [](const std::tm& when) {
                CLocatorDoc* doc = GetLocatorDoc();
                return doc ? doc->MakeCaptureFile(when) : std::filesystem::path();
            },
        // Private to the user, never the current folder.
        .temporaryStill = (mor::win::DriveRoot() / "fptemp.bmp").string(),
        .placeholderStill =
            [owner](int mode) {
                const ConsoleSettings settings = owner->Settings();
                return mode == 1   ? settings.Get(Profile::LargeFile)
                       : mode == 2 ? settings.Get(Profile::SmallFile)
                                   : std::string();
            },
        .videoMode = [owner] { return owner->VideoMode(); },
        .setVideoMode = [owner](int mode) { owner->SetVideoMode(mode); },
        .steering = LiveCameraSteering(app),
        .log = [](const std::string& line) { CLogEntry{line}; },
        .passDoubleClick = ProgrammingDoubleClick(app),
    });
}
