#pragma once
// Document templates tie a document class to its frame and view classes, made through
// factories:
//
//     m_pMapTemplate = AddDocTemplate(CMultiDocTemplate::Make<CLocatorDoc, CPlanWnd,
//                                                             CLocatorView>(129));

#include "platform/afx/CmdTarget.h"

#include <functional>
#include <string>
#include <vector>

class CDocument;
class CFrameWnd;
class CView;

class CDocTemplate : public CCmdTarget {
public:
    using DocumentFactory = std::function<CDocument*()>;
    using FrameFactory = std::function<CFrameWnd*()>;
    using ViewFactory = std::function<CView*()>;

    CDocTemplate(UINT nIDResource, DocumentFactory document, FrameFactory frame, ViewFactory view);
    ~CDocTemplate() override;

    // Opens a file (or a new document with no path) in a new frame; null on failure.
    virtual CDocument* OpenDocumentFile(const char* path, BOOL bMakeVisible = TRUE) = 0;
    CDocument* CreateNewDocument();
    // A new frame with a view on pDoc (pOther: a frame to copy the look of).
    CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);
    const std::vector<CDocument*>& GetDocuments() const { return m_documents; }
    void CloseAllDocuments(BOOL bEndSession);
    BOOL SaveAllModified();

    UINT m_nIDResource;

protected:
    DocumentFactory m_makeDocument;
    FrameFactory m_makeFrame;
    ViewFactory m_makeView;
    std::vector<CDocument*> m_documents;
};
