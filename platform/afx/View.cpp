/*
 * Ties a view to its document and frame from creation to deletion. A creation context with a
 * current document adds the view to that document. When the window is destroyed, the frame lets go
 * of the view if it was the active one; the object then deletes itself, and its destructor takes
 * it out of the document.
 */
#include "platform/afx/View.h"

#include "platform/afx/CreateContext.h"
#include "platform/afx/DC.h"
#include "platform/afx/Document.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/PrintInfo.h"

CView::CView() = default;

CView::~CView() {
    if (m_pDocument) {
        m_pDocument->RemoveView(this);
    }
}

void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo) {
    if (pInfo) {
        pInfo->m_bContinuePrinting =
            pInfo->GetMaxPage() != CPrintInfo::kUnknownMaxPage || pInfo->m_nCurPage == 1;
    }
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*) {
    Invalidate(TRUE);
}

void CView::OnActivateView(BOOL, CView*, CView*) {}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
        return TRUE;
    }
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) ? TRUE : FALSE;
}

int CView::OnCreate(CREATESTRUCT* lpCreateStruct) {
    auto* context = lpCreateStruct ? lpCreateStruct->lpCreateParams : nullptr;
    if (context && context->m_pCurrentDoc) {
        context->m_pCurrentDoc->AddView(this);
    }
    return 0;
}

void CView::OnDestroy() {
    CFrameWnd* frame = GetParentFrame();
    if (frame && frame->GetActiveView() == this) {
        // The frame must not keep a pointer to a view that is about to go.
        frame->SetActiveView(nullptr, FALSE);
    }
    CWnd::OnDestroy();
}

void CView::OnPaint() {
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd*, UINT, UINT) {
    CFrameWnd* frame = GetParentFrame();
    if (frame) {
        frame->SetActiveView(this);
    }
    return MA_ACTIVATE;
}

void CView::PostNcDestroy() {
    // Views must therefore be made with new, and nothing may touch the object after this call.
    delete this;
}
