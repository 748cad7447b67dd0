#pragma once
// Command targets: the message map in spirit. A class registers its handlers in its constructor,
// one line per command, notification, update-UI handler or message number, e.g.
//
//     MapCommand(IDC_SECURITY, &CNewUserDlg::OnSecurity);
//     MapNotify(IDC_USERNAME, EN_UPDATE, &CNewUserDlg::OnUpdateUserName);
//     MapUpdateUI(ID_VIEW_FULL, &CMor3App::OnUpdateFullScreen);
//     MapMessage(WM_USER + 3, &CRecorderSetupDlg::OnGridChoice);
//
// A later registration for the same key replaces an earlier one, so a derived class overrides
// what its base registered. Routing between targets (view, document, frame, application) is
// OnCmdMsg's job, as in the framework.

#include "platform/afx/AfxTypes.h"
#include "platform/archive/Object.h"

#include <functional>
#include <map>
#include <tuple>

class CCmdUI;

// Passed to OnCmdMsg to ask whether a handler exists without calling it.
struct AFX_CMDHANDLERINFO {
    bool found = false;
};

// What a WM_NOTIFY handler receives through OnCmdMsg.
struct AFX_NOTIFY {
    NMHDR* pNMHDR = nullptr;
    LRESULT* pResult = nullptr;
};

class CCmdTarget : public CObject {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    ~CCmdTarget() override;

    // nCode: CN_COMMAND (same as BN_CLICKED), a control notification code, CN_UPDATE_COMMAND_UI
    // with pExtra the CCmdUI*, or a WM_NOTIFY code with pExtra an AFX_NOTIFY*. With pHandlerInfo
    // set the handler is only looked for, not called.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra,
                          AFX_CMDHANDLERINFO* pHandlerInfo = nullptr);

    // A handler for a window message number (WM_USER + n, WM_APP + n), or nothing.
    using MessageHandler = std::function<LRESULT(WPARAM, LPARAM)>;
    const MessageHandler* FindMessageHandler(UINT message) const;

    // The wait cursor, shown while the framework works (counted: nested calls are fine).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    template <class T>
    void MapCommand(UINT id, void (T::*fn)()) {
        AddEntry(Kind::Command, id, id, CN_COMMAND,
                 [this, fn](UINT, void*) { (static_cast<T*>(this)->*fn)(); });
    }
    // One handler for a range of ids; it receives the id.
    template <class T>
    void MapCommandRange(UINT first, UINT last, void (T::*fn)(UINT)) {
        AddEntry(Kind::Command, first, last, CN_COMMAND,
                 [this, fn](UINT id, void*) { (static_cast<T*>(this)->*fn)(id); });
    }
    // A control notification sent with WM_COMMAND (EN_UPDATE, CBN_SELCHANGE, LBN_DBLCLK...).
    template <class T>
    void MapNotify(UINT id, int code, void (T::*fn)()) {
        AddEntry(Kind::Command, id, id, code,
                 [this, fn](UINT, void*) { (static_cast<T*>(this)->*fn)(); });
    }
    template <class T>
    void MapNotifyRange(UINT first, UINT last, int code, void (T::*fn)(UINT)) {
        AddEntry(Kind::Command, first, last, code,
                 [this, fn](UINT id, void*) { (static_cast<T*>(this)->*fn)(id); });
    }
    // A notification sent with WM_NOTIFY (UDN_DELTAPOS, LVN_ENDLABELEDIT, DTN_DATETIMECHANGE...).
    template <class T>
    void MapNotify(UINT id, int code, void (T::*fn)(NMHDR*, LRESULT*)) {
        AddEntry(Kind::Notify, id, id, code, [this, fn](UINT, void* extra) {
            auto* n = static_cast<AFX_NOTIFY*>(extra);
            (static_cast<T*>(this)->*fn)(n->pNMHDR, n->pResult);
        });
    }
    template <class T>
    void MapUpdateUI(UINT id, void (T::*fn)(CCmdUI*)) {
        AddEntry(Kind::UpdateUI, id, id, CN_UPDATE_COMMAND_UI, [this, fn](UINT, void* extra) {
            (static_cast<T*>(this)->*fn)(static_cast<CCmdUI*>(extra));
        });
    }
    template <class T>
    void MapUpdateUIRange(UINT first, UINT last, void (T::*fn)(CCmdUI*)) {
        MapUpdateUIRangeImpl(first, last,
                             [this, fn](CCmdUI* ui) { (static_cast<T*>(this)->*fn)(ui); });
    }
    template <class T>
    void MapMessage(UINT message, LRESULT (T::*fn)(WPARAM, LPARAM)) {
        m_messages[message] = [this, fn](WPARAM w, LPARAM l) {
            return (static_cast<T*>(this)->*fn)(w, l);
        };
    }
    // For handlers that are not members (framework defaults, lambdas).
    void MapCommandFn(UINT id, int code, std::function<void()> fn);
    void MapMessageFn(UINT message, MessageHandler fn) { m_messages[message] = std::move(fn); }

private:
    enum class Kind { None = 0, Command, Notify, UpdateUI };
    using Call = std::function<void(UINT id, void* extra)>;
    struct Entry {
        UINT first = 0;
        UINT last = 0;
        Call call;
    };
    void AddEntry(Kind kind, UINT first, UINT last, int code, Call call);
    void MapUpdateUIRangeImpl(UINT first, UINT last, std::function<void(CCmdUI*)> fn);
    const Entry* Find(Kind kind, UINT id, int code) const;

    // Keyed by kind and code; entries are searched newest first so later registrations win.
    std::map<std::tuple<Kind, int>, std::vector<Entry>> m_entries;
    std::map<UINT, MessageHandler> m_messages;
};
