/*
 * Runs the waiting window of a search from a single timer with two jobs. While m_shown is false a
 * tick shows the window; afterwards each tick asks the owner for progress through RequestProgress.
 * The owner answers with UpdateProgressbar and learns of the operator's wish to stop through
 * Cancel or FormClosedbyUser.
 */
#include "readerctl/browse/frmEventSearchProgress.h"

#include "platform/vb/VbProgressBar.h"
#include "platform/vb/VbTimer.h"
#include "readerctl/core/UserTexts.h"

#include <algorithm>

namespace mor::readerctl {

const vb::VbFormTemplate frmEventSearchProgress::kTemplate{
    .name = "frmEventSearchProgress",
    .captionText = 6139,
    .width = 4200,
    .height = 1275,
    .border = vb::VbBorderStyle::FixedDialog,
    .controlBox = true,
    .minButton = false,
    .maxButton = false,
    .startUp = vb::VbStartUpPosition::CenterScreen,
    .controls = {
        vb::VbProgressBarLine("ProgressBar1", {120, 120, 3960, 330}),
        vb::VbButtonLine("cmdCancel", {1455, 660, 1290, 375}, 6002),
        vb::VbTimerLine("Timer1", 2'000, false),
    }};

frmEventSearchProgress::frmEventSearchProgress() : SearchForm(kTemplate) {
    textLookup = [](int number) { return GetResText(number); };
    onLoad = [this] {
        m_shown = false;
        if (vb::VbTimer* timer = Timer("Timer1")) {
            timer->onTimer = [this] { Tick(); };
            timer->SetInterval(kFirstShowMs);
            timer->SetEnabled(true);
        }
    };
    onUnload = [this] {
        // Stopped with the window, as a late tick would call Show and bring it back.
        if (vb::VbTimer* timer = Timer("Timer1")) {
            timer->SetEnabled(false);
        }
    };
    onQueryUnload = [this](vb::VbUnloadMode mode) {
        // Unloading from code is not reported, so the owner can close the window without hearing
        // of it as the operator's act.
        if (mode == vb::VbUnloadMode::FormControlMenu && FormClosedbyUser) {
            // A copy is called, so the owner may clear or replace the callback from inside it
            // without destroying the function that is running. The other callbacks are called in
            // the same way.
            std::function<void()> closed = FormClosedbyUser;
            closed();
        }
        return false;
    };
    OnClick("cmdCancel", [this](int) {
        // Stopped before the owner is told, so no progress request follows the cancel. The window
        // isn't unloaded here; that is left to the owner.
        if (vb::VbTimer* timer = Timer("Timer1")) {
            timer->SetEnabled(false);
        }
        if (Cancel) {
            std::function<void()> cancel = Cancel;
            cancel();
        }
    });
}

void frmEventSearchProgress::Tick() {
    if (!m_shown) {
        m_shown = true;
        Show();
        if (vb::VbTimer* timer = Timer("Timer1")) {
            // The first delay and the progress period differ, so the interval is changed here and
            // the timer restarted to count it in full.
            timer->SetInterval(kProgressEveryMs);
            timer->SetEnabled(false);
            timer->SetEnabled(true);
        }
        return;
    }
    if (RequestProgress) {
        std::function<void()> request = RequestProgress;
        request();
    }
}

void frmEventSearchProgress::ShowQuick(int16_t intervalMs) {
    // The delay starts again from now, also once the window has shown itself; its tick shows
    // the window again and returns to asking every three seconds.
    m_shown = false;
    if (vb::VbTimer* timer = Timer("Timer1")) {
        // Zero and negative delays become 1 ms. The limit comes before the unsigned conversion,
        // which would turn -5 into a delay of weeks.
        timer->SetInterval(uint32_t(std::max<int16_t>(intervalMs, 1)));
        timer->SetEnabled(false);
        timer->SetEnabled(true);
    }
}

void frmEventSearchProgress::UpdateProgressbar(int16_t value) {
    // Without a bar the value is dropped, not kept for later.
    if (vb::VbProgressBar* bar = ProgressBar("ProgressBar1")) {
        bar->SetValue(std::clamp<int>(value, 0, 100));
    }
}

int frmEventSearchProgress::ProgressValue() const {
    vb::VbProgressBar* bar = ProgressBar("ProgressBar1");
    return bar ? bar->Value() : 0;
}

} // namespace mor::readerctl
