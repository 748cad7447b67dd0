/*
 * Stores a target's handlers and finds them again. Commands, notifications and update handlers are
 * kept by kind and code with a range of ids; OnCmdMsg derives the kind from the code, looks for
 * the id and calls what it finds. Window messages have a table of their own, one handler per
 * number.
 */
#include "platform/afx/CmdTarget.h"

#include "platform/afx/WinApp.h"

CCmdTarget::~CCmdTarget() = default;

void CCmdTarget::AddEntry(Kind kind, UINT first, UINT last, int code, Call call) {
    m_entries[{kind, code}].push_back(Entry{first, last, std::move(call)});
}

void CCmdTarget::MapCommandFn(UINT id, int code, std::function<void()> fn) {
    AddEntry(Kind::Command, id, id, code, [fn = std::move(fn)](UINT, void*) { fn(); });
}

void CCmdTarget::MapUpdateUIRangeImpl(UINT first, UINT last, std::function<void(CCmdUI*)> fn) {
    AddEntry(Kind::UpdateUI, first, last, CN_UPDATE_COMMAND_UI,
             [fn = std::move(fn)](UINT, void* extra) { fn(static_cast<CCmdUI*>(extra)); });
}

const CCmdTarget::Entry* CCmdTarget::Find(Kind kind, UINT id, int code) const {
    auto it = m_entries.find({kind, code});
    if (it == m_entries.end()) {
        return nullptr;
    }
    const auto& list = it->second;
    // If a base maps ids 100 to 199 and a derived class then maps 150 with the same kind and code,
    // 150 reaches the derived handler and 151 still reaches the base's.
    for (auto e = list.rbegin(); e != list.rend(); ++e) {
        if (id >= e->first && id <= e->last) {
            return &*e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    Kind kind = Kind::Command;
    // The update code is picked out by itself before the sign separates WM_NOTIFY codes, which are
    // negative, from commands and control notifications.
    if (nCode == CN_UPDATE_COMMAND_UI) {
        kind = Kind::UpdateUI;
    } else if (nCode < 0) {
        kind = Kind::Notify;
    }
    const Entry* entry = Find(kind, nID, nCode);
    if (!entry) {
        return FALSE;
    }
    if (pHandlerInfo) {
        pHandlerInfo->found = true;
        return TRUE;
    }
    entry->call(nID, pExtra);
    return TRUE;
}

const CCmdTarget::MessageHandler* CCmdTarget::FindMessageHandler(UINT message) const {
    auto it = m_messages.find(message);
    return it == m_messages.end() ? nullptr : &it->second;
}

void CCmdTarget::BeginWaitCursor() {
    if (CWinApp* app = AfxGetApp()) {
        app->DoWaitCursor(1);
    }
}

void CCmdTarget::EndWaitCursor() {
    if (CWinApp* app = AfxGetApp()) {
        app->DoWaitCursor(-1);
    }
}

void CCmdTarget::RestoreWaitCursor() {
    if (CWinApp* app = AfxGetApp()) {
        app->DoWaitCursor(0);
    }
}
