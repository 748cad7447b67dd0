/*
 * Opens a document in a window of its own: document first, then frame, then the content, and the
 * views' initial update only once loading succeeded. A null path starts a new document; a failure
 * at any step undoes the earlier ones and returns null.
 */
#include "platform/afx/MultiDocTemplate.h"

#include "platform/afx/Document.h"
#include "platform/afx/FrameWnd.h"

CDocument* CMultiDocTemplate::OpenDocumentFile(const char* path, BOOL bMakeVisible) {
    CDocument* doc = CreateNewDocument();
    if (!doc) {
        return nullptr;
    }
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    if (!frame) {
        RemoveDocument(doc);
        delete doc;
        return nullptr;
    }
    const bool opened = path ? doc->OnOpenDocument(path) : doc->OnNewDocument();
    if (!opened) {
        // The frame and its views go first; they leave the document as they go.
        frame->DestroyWindow();
        RemoveDocument(doc);
        delete doc;
        return nullptr;
    }
    if (path) {
        doc->SetPathName(path);
    }
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}
