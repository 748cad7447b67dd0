// The report window of the system programming report, the video window's place on a map
// (command 32794) and the alarm call of a site ("." command to its camera).

#include "console/document/CLocatorDoc.h"

#include "console/devices/SendQueue.h"
#include "console/devices/SerialCommand.h"
#include "console/services/CLogEntry.h"
#include "console/site/CPlan.h"
#include "platform/afx/MDIChildWnd.h"
#include "platform/afx/View.h"

#include <algorithm>

namespace {

constexpr mor::devices::SerialCommand kDotCommand{"000.00~"};

} // namespace

CFrameWnd* CLocatorDoc::FindReportFrame() {
    // A window the operator closed took its view out of the document: only the frames of the
    // document's views are still there to be used.
    auto open = [this](const CObject* frame) {
        const std::vector<CView*>& views = GetViews();
        return std::any_of(views.begin(), views.end(), [frame](const CView* view) {
            return static_cast<const CObject*>(view->GetParentFrame()) == frame;
        });
    };
    for (int i = m_ReportFrames.GetSize() - 1; i >= 0; --i) {
        if (!open(m_ReportFrames.GetAt(i))) {
            m_ReportFrames.RemoveAt(i);
        }
    }
    return m_ReportFrames.IsEmpty() ? nullptr : dynamic_cast<CFrameWnd*>(m_ReportFrames.GetAt(0));
}

void CLocatorDoc::ReportFrameClosed(const CFrameWnd* frame) {
    for (int i = m_ReportFrames.GetSize() - 1; i >= 0; --i) {
        if (m_ReportFrames.GetAt(i) == frame) {
            m_ReportFrames.RemoveAt(i);
        }
    }
    if (FindReportFrame() == nullptr) {
        m_nReportState = 0;
    }
}

bool CLocatorDoc::ReportShown() {
    return m_nReportState > 0 && FindReportFrame() != nullptr;
}

void CLocatorDoc::ShowReportWindow() {
    CFrameWnd* frame = FindReportFrame();
    if (m_nReportState > 0) {
        // Hiding: the map window takes the whole area again. A report whose window the
        // operator closed is no longer shown either.
        if (m_windowHost.maximiseMapWindow) {
            m_windowHost.maximiseMapWindow();
        }
        if (frame) {
            frame->ShowWindow(SW_HIDE);
        }
        m_nReportState = 0;
        return;
    }
    if (frame) {
        frame->Invalidate();
        if (m_windowHost.writeReport) {
            m_windowHost.writeReport(*frame);
        }
        m_nReportState = 1;
        if (frame->IsIconic()) {
            frame->ShowWindow(SW_RESTORE);
        } else {
            frame->ShowWindow(SW_SHOW);
            if (auto* child = dynamic_cast<CMDIChildWnd*>(frame)) {
                child->MDIActivate();
            }
        }
    } else {
        frame = m_windowHost.makeReportFrame ? m_windowHost.makeReportFrame(*this) : nullptr;
        if (!frame) {
            return;
        }
        m_ReportFrames.Add(frame);
        frame->InitialUpdateFrame(this, FALSE);
        if (m_windowHost.writeReport) {
            m_windowHost.writeReport(*frame);
        }
        m_nReportState = 1;
        frame->ActivateFrame();
        if (auto* child = dynamic_cast<CMDIChildWnd*>(frame)) {
            child->MDIActivate();
        }
    }
    if (m_windowHost.hideVideo) {
        m_windowHost.hideVideo();
    }
}

void CLocatorDoc::OnStoreVideoLocation() {
    if (!m_windowHost.videoCorner) {
        return;
    }
    const std::optional<CPoint> corner = m_windowHost.videoCorner();
    if (!corner || !m_pCurrentMap) {
        return;
    }
    m_pCurrentMap->m_Location = *corner;
    SetModifiedFlag(TRUE);
    OnSaveDocument(m_strDataFile);
}

int CLocatorDoc::QueueDotCommand(const CSite& site) {
    const int camera = site.GetWord4() - 1;
    if (camera < 0) {
        // Address -1 would be no camera's: nothing goes out.
        CLogEntry("Alarm call of site %u not queued, no camera", site.GetWord2());
        return 0;
    }
    return mor::devices::TheSendQueue().QueueSerialCommand(
        mor::devices::SetCommandNumber(camera, kDotCommand));
}
