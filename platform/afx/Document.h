#pragma once
// Documents: the data a program opens and saves, shown by views. Opening empties the document
// (DeleteContents) and reads the file through Serialize on a loading archive; when the file is
// damaged the load deletes every object it made and the document forgets its pointers to them
// (ForgetContents). Saving writes a new file beside the old one and renames it over it, so a
// failed save never loses the old file.

#include "platform/afx/CmdTarget.h"

#include <string>
#include <vector>

class CArchive;
class CDocTemplate;
class CFrameWnd;
class CView;

class CDocument : public CCmdTarget {
public:
    CDocument();
    ~CDocument() override;

    // The file's path as this machine names it (native); the title is its name in the system's
    // text.
    const std::string& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(const std::string& path, BOOL bAddToMRU = TRUE);
    const std::string& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const std::string& title);
    virtual BOOL IsModified() { return m_bModified ? TRUE : FALSE; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified != FALSE; }

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    const std::vector<CView*>& GetViews() const { return m_views; }
    // Tells every view but pSender that the document changed.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);
    // Frames showing the document.
    int CountFrames() const;

    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(const std::string& path);
    virtual BOOL OnSaveDocument(const std::string& path);
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    // After a failed load: empty every collection without deleting, the failed load already
    // deleted what it created. Default: nothing.
    virtual void ForgetContents();
    void Serialize(CArchive& ar) override;
    // Asks to save a modified document; FALSE keeps it open.
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame(CFrameWnd* pFrame);

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra,
                  AFX_CMDHANDLERINFO* pHandlerInfo = nullptr) override;

    BOOL m_bAutoDelete = TRUE;
    // Framework side: the template that made the document.
    CDocTemplate* m_pDocTemplate = nullptr;

private:
    std::string m_strPathName;
    std::string m_strTitle;
    bool m_bModified = false;
    std::vector<CView*> m_views;
};
