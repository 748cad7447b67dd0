/*
 * Holds a document's path, title, modified flag and views, and carries its data to and from files.
 * Opening reads the whole file, empties the document and runs Serialize on a loading archive;
 * saving runs Serialize into memory and writes the file afterwards. AddView and RemoveView keep
 * the document's list and the view's back pointer in step. SaveModified is the question asked
 * before closing, reached through CanCloseFrame, while OnCloseDocument closes without asking.
 */
#include "platform/afx/Document.h"

#include "platform/afx/DocTemplate.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/View.h"
#include "platform/archive/Archive.h"
#include "platform/archive/ArchiveLoad.h"
#include "platform/base/Format.h"
#include "platform/win/FileIo.h"
#include "platform/win/WinPath.h"

#include <filesystem>
#include <set>

CDocument::CDocument() = default;

CDocument::~CDocument() {
    // Views may outlive the document, so their pointers to it are cleared. A template that was
    // destroyed first has already cleared m_pDocTemplate, and the step below is then skipped.
    for (CView* view : m_views) {
        view->m_pDocument = nullptr;
    }
    if (m_pDocTemplate) {
        m_pDocTemplate->RemoveDocument(this);
    }
}

void CDocument::SetPathName(const std::string& path, BOOL) {
    m_strPathName = path;
    // The title is the file's name, shown in the system's text; folders may use either kind of
    // slash.
    size_t slash = path.find_last_of("\\/");
    SetTitle(mor::win::MessageNameOf(slash == std::string::npos ? path : path.substr(slash + 1)));
}

void CDocument::SetTitle(const std::string& title) {
    m_strTitle = title;
}

void CDocument::AddView(CView* pView) {
    // A view already attached here is not listed twice, which would update it twice.
    if (!pView || pView->m_pDocument == this) {
        return;
    }
    m_views.push_back(pView);
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView) {
    std::erase(m_views, pView);
    if (pView && pView->m_pDocument == this) {
        pView->m_pDocument = nullptr;
    }
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
    // Iterates over a copy, so a view may be added or removed during OnUpdate without upsetting
    // the loop.
    std::vector<CView*> views = m_views;
    for (CView* view : views) {
        if (view != pSender) {
            view->OnUpdate(pSender, lHint, pHint);
        }
    }
}

int CDocument::CountFrames() const {
    // The set counts a frame with several views once; a view without a parent frame adds nothing.
    std::set<CFrameWnd*> frames;
    for (CView* view : m_views) {
        if (CFrameWnd* frame = view->GetParentFrame()) {
            frames.insert(frame);
        }
    }
    return static_cast<int>(frames.size());
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const std::string& path) {
    auto bytes = mor::win::ReadFileIfExists(path);
    // A file that does not exist and one that cannot be read end the same way, before
    // DeleteContents, so the current contents survive.
    if (!bytes.ok() || !bytes.value()) {
        AfxMessageBox(mor::Format("Cannot open %s.", mor::win::MessageNameOf(path).c_str()),
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    const std::string& data = *bytes.value();
    DeleteContents();
    mor::Result<void> loaded = LoadArchive(
        std::span<const std::byte>(reinterpret_cast<const std::byte*>(data.data()), data.size()),
        [this](CArchive& ar) { Serialize(ar); });
    if (!loaded.ok()) {
        // The failed load has deleted every object it made, linked or not: the collections
        // only let go of their pointers.
        ForgetContents();
        AfxMessageBox(mor::Format("%s: %s", mor::win::MessageNameOf(path).c_str(),
                                  loaded.error().message.c_str()),
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const std::string& path) {
    std::string bytes;
    try {
        // The archive stores into memory, so an exception from Serialize ends the save before the
        // file is touched.
        CArchive ar;
        Serialize(ar);
        const auto& out = ar.StoredBytes();
        bytes.assign(reinterpret_cast<const char*>(out.data()), out.size());
    } catch (const CArchiveException& e) {
        AfxMessageBox(mor::Format("%s: %s", mor::win::MessageNameOf(path).c_str(), e.what()),
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    mor::Result<void> written = mor::win::WriteFileAtomically(path, bytes);
    if (!written.ok()) {
        AfxMessageBox(written.error().message, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Reset once the file is written; after a failed save the document still counts as modified
    // and SaveModified will ask again.
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument() {
    // The frames go first; their views leave the document as they go.
    bool autoDelete = m_bAutoDelete != FALSE;
    // Held at FALSE while the frames are destroyed, so that code reached from DestroyWindow that
    // honours the flag leaves the document alive for the rest of this function.
    m_bAutoDelete = FALSE;
    // The frames are gathered first because m_views shrinks as views leave, and a frame with
    // several views must be destroyed once.
    std::set<CFrameWnd*> frames;
    for (CView* view : m_views) {
        if (CFrameWnd* frame = view->GetParentFrame()) {
            frames.insert(frame);
        }
    }
    for (CFrameWnd* frame : frames) {
        frame->DestroyWindow();
    }
    m_bAutoDelete = autoDelete ? TRUE : FALSE;
    // Called while the object is still whole; from ~CDocument the virtual call would no longer
    // reach a derived class.
    DeleteContents();
    if (m_bAutoDelete) {
        // Neither this function nor its caller may touch the document after this.
        delete this;
    }
}

// Empty by default; a derived class that owns data deletes it here, and must cope with an already
// empty document, since opening and closing both call this.
void CDocument::DeleteContents() {}

void CDocument::ForgetContents() {}

void CDocument::Serialize(CArchive&) {}

BOOL CDocument::SaveModified() {
    if (!IsModified()) {
        return TRUE;
    }
    std::string name = m_strTitle.empty() ? std::string("Untitled") : m_strTitle;
    switch (AfxMessageBox(mor::Format("Save changes to %s?", name.c_str()),
                          MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        // Yes without a path gives FALSE, so the document stays open with its changes; with a
        // path, a failed save keeps it open too.
        return m_strPathName.empty() ? FALSE : OnSaveDocument(m_strPathName);
    // No lets the close go ahead and leaves the modified flag set.
    default:
        return TRUE;
    }
}

BOOL CDocument::CanCloseFrame(CFrameWnd*) {
    // While another frame still shows the document, closing this one loses nothing, so the
    // question waits for the last.
    return CountFrames() > 1 ? TRUE : SaveModified();
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The document's own handlers come first, and the template gets the command when they do not
    // take it.
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
        return TRUE;
    }
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) ? TRUE
                                                                                        : FALSE;
}
