#pragma once
// Views show a document inside a frame. OnDraw paints (the paint pass gives it the DC);
// commands reach the view first, then its document. Printing runs the print steps: a view maps
// ID_FILE_PRINT, ID_FILE_PRINT_DIRECT and ID_FILE_PRINT_PREVIEW to OnFilePrint,
// OnFilePrintDirect and OnFilePrintPreview, then OnPreparePrinting (the page count, the printer),
// OnBeginPrinting, OnPrepareDC and OnPrint for each page, and OnEndPrinting.

#include "platform/afx/Wnd.h"

class CDC;
class CDocument;
class CFrameWnd;
class CPrintInfo;

class CView : public CWnd {
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    virtual void OnDraw(CDC* pDC) = 0;
    // pInfo is set while printing; the base stops after page 1 when the page count is unknown.
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
    virtual void OnInitialUpdate();
    // pHint is the object that changed (or null).
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);

    // Printing. The base OnPreparePrinting is DoPreparePrinting: the default printer for a
    // preview or a direct print, else the print dialog; FALSE (nothing printed) on Cancel or
    // without a printer, which a message names.
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    BOOL DoPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    // Draws one page; the base draws the view's OnDraw on it.
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    // Runs the page loop on a printer DC; false when the printer refused the document.
    BOOL PrintDocument(CDC& dc, CPrintInfo& info);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra,
                  AFX_CMDHANDLERINFO* pHandlerInfo = nullptr) override;
    int OnCreate(CREATESTRUCT* lpCreateStruct) override;
    void OnDestroy() override;
    void OnPaint() override;
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) override;
    void PostNcDestroy() override;

protected:
    void PrintOnPrinter(BOOL bDirect);

public:
    // Framework side: the document adds and removes its views.
    CDocument* m_pDocument = nullptr;
};
