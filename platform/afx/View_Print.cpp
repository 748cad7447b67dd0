// The view's print steps: printing on the chosen printer and the print preview window.

#include "platform/afx/DC.h"
#include "platform/afx/Document.h"
#include "platform/afx/PrintInfo.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/View.h"
#include "platform/afx/qt/AfxQt.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

std::string JobName(const CView& view) {
    CDocument* doc = view.GetDocument();
    return doc ? doc->GetTitle() : std::string();
}

} // namespace

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) {
    return DoPreparePrinting(pInfo);
}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) {
    if (!pInfo || !pInfo->m_pPD) {
        return FALSE;
    }
    CPrintDialog& pd = *pInfo->m_pPD;
    // A preview or a direct print shows no dialog, so these defaults are all it has to go by.
    if (!pd.GetDefaults()) {
        AfxMessageBox(mor::afx::kNoPrinterMessage, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    pd.SetPageBounds(pInfo->GetMinPage(), pInfo->GetMaxPage());
    if (!pInfo->m_bPreview && !pInfo->m_bDirect && pd.DoModal() != IDOK) {
        return FALSE;
    }
    return TRUE;
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CView::OnPrint(CDC* pDC, CPrintInfo*) {
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

void CView::OnFilePrint() {
    PrintOnPrinter(FALSE);
}

void CView::OnFilePrintDirect() {
    PrintOnPrinter(TRUE);
}

void CView::PrintOnPrinter(BOOL bDirect) {
    CPrintInfo info;
    info.m_bDirect = bDirect;
    // No message here: the base step has already named a missing printer, and a Cancel needs none.
    if (!OnPreparePrinting(&info)) {
        return;
    }
    std::unique_ptr<CDC> dc = info.m_pPD->CreatePrinterDC();
    if (!dc || !PrintDocument(*dc, info)) {
        AfxMessageBox("The document could not be printed on " + info.m_pPD->GetDeviceName() + ".",
                      MB_OK | MB_ICONEXCLAMATION);
    }
}

BOOL CView::PrintDocument(CDC& dc, CPrintInfo& info) {
    // A refused document returns before OnBeginPrinting, so OnEndPrinting runs only where its
    // partner ran.
    if (dc.StartDoc(JobName(*this)) == SP_ERROR) {
        return FALSE;
    }
    // Set anew because a preview passes the same info in again, and the run before may have left
    // this FALSE.
    info.m_bContinuePrinting = TRUE;
    OnBeginPrinting(&dc, &info);
    for (UINT page = info.GetFromPage(); page <= info.GetToPage() && info.m_bContinuePrinting;
         ++page) {
        info.m_nCurPage = page;
        OnPrepareDC(&dc, &info);
        // With an unknown page count the base OnPrepareDC lets page 1 through; for page 2 it
        // clears the flag, and the loop ends here, before StartPage, so no empty second page is
        // begun.
        if (!info.m_bContinuePrinting) {
            break;
        }
        if (dc.StartPage() == SP_ERROR) {
            // Only the loop ends: OnEndPrinting and EndDoc still run for the pages already
            // printed, and EndDoc alone decides the result.
            break;
        }
        // Set after OnPrepareDC, so a rectangle written there is lost; OnPrint may change it for
        // its own page only.
        info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
        OnPrint(&dc, &info);
        dc.EndPage();
    }
    OnEndPrinting(&dc, &info);
    return dc.EndDoc() != SP_ERROR;
}

void CView::OnFilePrintPreview() {
    auto info = std::make_shared<CPrintInfo>();
    info->m_bPreview = TRUE;
    if (!OnPreparePrinting(info.get())) {
        return;
    }
    QPrinter* printer = mor::afx::PrinterOf(*info->m_pPD);
    if (!printer) {
        return;
    }
    // The preview keeps the print information (and so its printer) as long as it is open, and
    // draws nothing once the view has gone.
    auto* preview = new QPrintPreviewDialog(printer, mor::afx::WindowWidget(this));
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowTitle(mor::afx::ToQt(JobName(*this)));
    // A shared flag can still be read after the view is deleted, when a member reached through
    // this could not.
    std::shared_ptr<bool> alive = Impl().m_alive;
    // The preview asks again whenever it must redo its pages, so OnBeginPrinting to OnEndPrinting
    // can run several times for one preview.
    QObject::connect(preview, &QPrintPreviewDialog::paintRequested, preview,
                     [this, alive, info](QPrinter* target) {
                         if (!*alive) {
                             return;
                         }
                         CDC dc;
                         mor::afx::AttachPrinter(dc, target);
                         PrintDocument(dc, *info);
                     });
    // Returns at once with the preview still open, so the lambda may use no locals by reference.
    preview->open();
}
