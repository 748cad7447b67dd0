#include "readerctl/core/frmInfo.h"

#include "platform/vb/VbAnimation.h"
#include "platform/win/WinPath.h"
#include "readerctl/core/UserTexts.h"

#include <filesystem>
#include <memory>

namespace mor::readerctl {

// 3210 x 1200 twips, fixed single border, centred on its owner. Where the system greys the
// Close item of the system menu, the box has no close box at all, and refuses a close request
// that comes anyway (a window manager's).
const vb::VbFormTemplate frmInfo::kTemplate{
    .name = "frmInfo",
    .captionText = 6197,
    .width = 3210,
    .height = 1200,
    .border = vb::VbBorderStyle::FixedSingle,
    .controlBox = false,
    .minButton = false,
    .maxButton = false,
    .startUp = vb::VbStartUpPosition::CenterOwner,
    .controls = {
        vb::VbLabelLine("lblWait", {120, 90, 2970, 255}, 6198),
        vb::VbAnimationLine("Animation1", {120, 390, 2970, 720}),
    }};

frmInfo::frmInfo() : vb::VbForm(kTemplate) {
    textLookup = [](int number) { return GetResText(number); };
    onLoad = [this] { Form_Load(); };
    // The control's own unload always succeeds; nothing else closes the box.
    onQueryUnload = [](vb::VbUnloadMode mode) { return mode == vb::VbUnloadMode::FormControlMenu; };
    waitsForItsProgram = true;
}

void frmInfo::Form_Load() {
    if (!m_textInfo.empty()) {
        if (CWnd* label = Control("lblWait")) {
            label->SetWindowText(m_textInfo);
        }
        m_textInfo.clear();
    }
    vb::VbAnimation* animation = Animation("Animation1");
    if (!animation || AppFolder.empty()) {
        return;
    }
    Result<std::filesystem::path> clip = win::ToNativePath(AppFolder + "\\download.avi");
    std::error_code error;
    if (clip && std::filesystem::exists(clip.value(), error)) {
        animation->autoPlay = true;
        animation->Open(clip.value().string()); // a clip it cannot play leaves it empty
    }
}

frmInfo& WaitBox() {
    // Made on first use and kept for the thread, as the library's other windows' members are.
    thread_local std::unique_ptr<frmInfo> box = std::make_unique<frmInfo>();
    return *box;
}

} // namespace mor::readerctl
