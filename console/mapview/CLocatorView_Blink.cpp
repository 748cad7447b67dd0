// The blink thread of the map view. It runs BlinkCycle every 200 ms (1000 ms in programming
// mode) and hands what the cycle decided to the GUI thread: the latest outcome waits here and
// one posted message fetches it, however many cycles ran before the GUI thread got to it. The
// view paints the blinking icons from that state; the thread never touches a window.

#include "console/mapview/CLocatorView.h"

#include "console/app/CMor3App.h"
#include "console/frame/CTopBar.h"
#include "console/services/CLogEntry.h"
#include "platform/afx/DC.h"

#include <algorithm>

int CLocatorView::StartBlinkThread() {
    return StartBlinkThread(GetMor3App());
}

int CLocatorView::StartBlinkThread(BlinkWorkerHost* host, BlinkTiming timing) {
    if (m_pBlinkThread.IsRunning()) {
        return 1;
    }
    if (!host) {
        return 0;
    }
    m_bStopBlink = 0;
    const HWND view = m_hWnd;
    mor::Result<void> started = m_pBlinkThread.Start(
        [this, host, timing, view](mor::win::CEvent& stop) { DoBlink(host, timing, view, stop); });
    return started ? 1 : 0;
}

void CLocatorView::StopBlinkThread() {
    m_bStopBlink = 1;
    m_pBlinkThread.RequestStop();
    m_pBlinkThread.Join(mor::win::kInfiniteMs);
}

void CLocatorView::DoBlink(BlinkWorkerHost* host, BlinkTiming timing, HWND view,
                           mor::win::CEvent& stop) {
    BlinkCycle cycle(*host, timing);
    while (m_bStopBlink.load() == 0) {
        const unsigned waitMs = cycle.Begin();
        if (stop.Wait(waitMs) == mor::win::WaitResult::Signalled) {
            break;
        }
        BlinkOutcome outcome = cycle.Finish();
        if (outcome.redrawMapSites) {
            ::PostMessage(view, WM_REDRAW_MAP_SITES, 0, 0);
        }
        if (outcome.repaintView) {
            CLogEntry("DoBlink, invalidating view, pView = ",
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
        }
        if (!outcome.noView) {
            PostOutcome(view, std::move(outcome));
        }
    }
}

void CLocatorView::PostOutcome(HWND view, BlinkOutcome outcome) {
    bool post = false;
    {
        std::lock_guard guard(m_blinkLock);
        const bool quiet = outcome.blinking.empty() && !outcome.toggleFlash &&
                           !outcome.clearFlash && !outcome.capture && !outcome.repaintView &&
                           !outcome.buttons;
        if (quiet && m_Blinking.empty() && !m_pendingBlink) {
            // Nothing blinks and nothing changes: no message for the GUI thread.
            return;
        }
        if (m_pendingBlink) {
            // The GUI thread is behind: the blink state is the latest; the requests add up.
            BlinkOutcome& waiting = *m_pendingBlink;
            outcome.toggleFlash = outcome.toggleFlash != waiting.toggleFlash;
            outcome.clearFlash = outcome.clearFlash || waiting.clearFlash;
            outcome.capture = outcome.capture || waiting.capture;
            outcome.repaintView = outcome.repaintView || waiting.repaintView;
            if (!outcome.buttons) {
                outcome.buttons = waiting.buttons;
            }
        } else {
            post = true;
        }
        m_pendingBlink = std::move(outcome);
    }
    if (post && !::PostMessage(view, WM_BLINK_CYCLE, 0, 0)) {
        std::lock_guard guard(m_blinkLock);
        m_pendingBlink.reset();
    }
}

LRESULT CLocatorView::OnBlinkCycle(WPARAM, LPARAM) {
    std::optional<BlinkOutcome> outcome;
    {
        std::lock_guard guard(m_blinkLock);
        outcome.swap(m_pendingBlink);
    }
    if (outcome) {
        ApplyBlinkOutcome(*outcome);
    }
    return 0;
}

void CLocatorView::ApplyBlinkOutcome(const BlinkOutcome& outcome) {
    // The icons that showed inverted and those that show inverted now are painted again; the
    // paint inverts from the state set here.
    std::vector<uint16_t> blinking = outcome.paused ? std::vector<uint16_t>() : outcome.blinking;
    std::vector<uint16_t> touched = m_Blinking;
    touched.insert(touched.end(), blinking.begin(), blinking.end());
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    {
        std::lock_guard guard(m_blinkLock);
        m_Blinking = std::move(blinking);
    }
    m_bBlinkInverted = !outcome.paused && outcome.inverted;
    for (uint16_t point : touched) {
        if (const CSite* site = AlarmPointSite(point); site && OnCurrentMap(site)) {
            CRect rect = DeviceRect(site);
            rect.DeflateRect(3, 3);
            InvalidateRect(&rect, FALSE);
        }
    }
    CMor3App* app = GetMor3App();
    CTopBar* topBar = app ? app->TopBar() : nullptr;
    if (topBar && topBar->m_hWnd) {
        if (outcome.clearFlash && topBar->m_bFlash) {
            topBar->m_bFlash = 0;
            topBar->RepaintFlash();
        }
        if (outcome.toggleFlash) {
            topBar->m_bFlash = topBar->m_bFlash ? 0 : 1;
            topBar->RepaintFlash();
        }
        if (outcome.capture) {
            topBar->CaptureForAlarm();
        }
    }
    if (outcome.buttons && app) {
        app->ApplyTopBarButtons(*outcome.buttons);
    }
    if (outcome.repaintView) {
        Invalidate(TRUE);
    }
}

bool CLocatorView::IsBlinking(int point) const {
    return std::find(m_Blinking.begin(), m_Blinking.end(), point) != m_Blinking.end();
}

bool CLocatorView::IsBlinkInverted(int point) const {
    return m_bBlinkInverted && IsBlinking(point);
}
