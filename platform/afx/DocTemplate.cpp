/*
 * Makes documents and frames through stored factories and keeps the list of the template's
 * documents. CreateNewDocument lists what it makes, CreateNewFrame hands document, template and
 * view factory to LoadFrame, and InitialUpdateFrame comes after that. The list and a document's
 * m_pDocTemplate change together in AddDocument and RemoveDocument.
 */
#include "platform/afx/DocTemplate.h"

#include "platform/afx/CreateContext.h"
#include "platform/afx/Document.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/WinApp.h"

CDocTemplate::CDocTemplate(UINT nIDResource, DocumentFactory document, FrameFactory frame,
                           ViewFactory view)
    : m_nIDResource(nIDResource), m_makeDocument(std::move(document)),
      m_makeFrame(std::move(frame)), m_makeView(std::move(view)) {}

CDocTemplate::~CDocTemplate() {
    std::vector<CDocument*> documents = m_documents;
    for (CDocument* doc : documents) {
        // Cleared before the delete, so that ~CDocument does not call RemoveDocument on a template
        // that is being destroyed. A document without m_bAutoDelete is merely detached.
        doc->m_pDocTemplate = nullptr;
        if (doc->m_bAutoDelete) {
            delete doc;
        }
    }
}

CDocument* CDocTemplate::CreateNewDocument() {
    CDocument* doc = m_makeDocument ? m_makeDocument() : nullptr;
    if (doc) {
        AddDocument(doc);
    }
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd*) {
    CFrameWnd* frame = m_makeFrame ? m_makeFrame() : nullptr;
    if (!frame) {
        return nullptr;
    }
    CCreateContext context;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewDocTemplate = this;
    context.m_pNewViewClass = m_makeView;
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, AfxGetMainWnd(),
                          &context)) {
        // A frame whose window never came is deleted here; one that was made deleted itself.
        if (!frame->m_hWnd) {
            delete frame;
        }
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
    if (pFrame) {
        pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
    }
}

void CDocTemplate::AddDocument(CDocument* pDoc) {
    m_documents.push_back(pDoc);
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc) {
    std::erase(m_documents, pDoc);
    // A document that by now belongs to another template keeps that link.
    if (pDoc->m_pDocTemplate == this) {
        pDoc->m_pDocTemplate = nullptr;
    }
}

void CDocTemplate::CloseAllDocuments(BOOL) {
    // Works on a copy, since OnCloseDocument may delete the document, whose destructor erases it
    // from m_documents. Nothing asks about saving here; that is SaveAllModified's part.
    std::vector<CDocument*> documents = m_documents;
    for (CDocument* doc : documents) {
        doc->OnCloseDocument();
    }
}

BOOL CDocTemplate::SaveAllModified() {
    for (CDocument* doc : m_documents) {
        if (!doc->SaveModified()) {
            // The first refusal ends the round; documents saved before it stay saved.
            return FALSE;
        }
    }
    return TRUE;
}
