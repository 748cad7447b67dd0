/*
 * Lets the operator choose between small and large printouts and keeps the answer in two places:
 * the flag the caller lent and the registry. The caller sets the flag and the parent's position
 * before Show, since the load handler reads both to place the window and preset the options. OK
 * writes the choice, Cancel drops it, and both unload the window.
 */
#include "readerctl/browse/frmPageLayout.h"

#include "platform/vb/VbSettings.h"
#include "platform/win/Warning.h"
#include "readerctl/core/ControlSettings.h"
#include "readerctl/core/UserTexts.h"

#include <algorithm>
#include <limits>

namespace mor::readerctl {

namespace {

// A twips position as pixels, kept within what a window position can hold.
int PixelsOf(int64_t twips) {
    // The limits are symmetrical, so the narrowing to int cannot overflow.
    constexpr int64_t kMost = std::numeric_limits<int>::max();
    return vb::TwipsToPixels(int(std::clamp<int64_t>(twips, -kMost, kMost)));
}

} // namespace

const vb::VbFormTemplate frmPageLayout::kTemplate{
    .name = "frmPageLayout",
    .captionText = 6249,
    .width = 3150,
    .height = 1365,
    .border = vb::VbBorderStyle::FixedSingle,
    .minButton = false,
    .maxButton = false,
    .startUp = vb::VbStartUpPosition::Manual,
    .controls = {
        vb::VbFrameLine("fImageSize", {120, 60, 1695, 1185}, 6246),
        vb::VbOptionLine("optSmall", -1, {300, 390, 1335, 255}, 6252),
        vb::VbOptionLine("optLarge", -1, {300, 780, 1335, 255}, 6247),
        vb::VbButtonLine("cmdOK", {1935, 165, 1095, 375}, 6011),
        vb::VbButtonLine("cmdCancel", {1935, 645, 1095, 375}, 6002),
    }};

frmPageLayout::frmPageLayout() : SearchForm(kTemplate) {
    textLookup = [](int number) { return GetResText(number); };
    onLoad = [this] {
        CRect mine;
        GetWindowRect(&mine);
        // The sums are made in 64 bits, so a parent position near the int32_t limit does not wrap.
        // The size stays as it was.
        MoveWindow(PixelsOf(int64_t(m_parentLeft) + kOffsetTwips),
                   PixelsOf(int64_t(m_parentTop) + kOffsetTwips), mine.Width(), mine.Height());
        // A missing flag shows Small; any value but 0 shows Large.
        Select(m_flag != nullptr && *m_flag != 0);
    };
    // The two options share the frame: choosing one clears the other.
    OnClick("optSmall", [this](int) { Select(false); });
    OnClick("optLarge", [this](int) { Select(true); });
    OnClick("cmdOK", [this](int) {
        const bool large = LargeSelected();
        // Without a flag the choice goes to the registry alone.
        if (m_flag != nullptr) {
            *m_flag = large ? 1 : 0;
        }
        if (!vb::SaveSetting(kRegistryApp, kRegistrySection, "PageLayout", large ? "1" : "0")) {
            // The choice holds for this session; it is not kept for the next.
            win::ReportWarning("Vidmora: the page layout could not be saved in the registry");
        }
        Unload();
    });
    OnClick("cmdCancel", [this](int) { Unload(); });
}

void frmPageLayout::SetParentInfo(int32_t left, int32_t top) {
    m_parentLeft = left;
    m_parentTop = top;
}

// A window already loaded is just shown again, with its position and options untouched.
void frmPageLayout::Show() {
    if (!Loaded()) {
        Load();
    }
    VbForm::Show();
}

bool frmPageLayout::LargeSelected() const {
    return ButtonValue("optLarge");
}

void frmPageLayout::Select(bool large) {
    SetButtonValue("optLarge", -1, large);
    SetButtonValue("optSmall", -1, !large);
}

} // namespace mor::readerctl
