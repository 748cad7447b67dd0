#pragma once
// The control host's window: a plain dialog that holds the controls a script creates, answers
// their ambients (each control in design or run mode) and reports their events and notices.

#include "platform/afx/ControlContainer.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/DialogTemplate.h"

#include <functional>
#include <map>
#include <string>

class CControlHostWnd : public CDialog {
public:
    using Output = std::function<void(const std::string& line)>;

    explicit CControlHostWnd(Output output);

    // The name a script gave control `id`, and whether it runs in design mode.
    void SetControlInfo(UINT id, std::string name, bool designMode);
    void SetDesignMode(UINT id, bool designMode);

    void OnControlEvent(UINT nCtrlId, const mor::com::EventCall& call) override;
    void OnControlPropertyChanged(UINT nCtrlId, long dispid, const std::string& name) override;
    BOOL OnAmbientProperty(UINT nCtrlId, long dispid, mor::com::Variant* pvar) override;

private:
    struct ControlInfo {
        std::string name;
        bool designMode = false;
    };
    std::string NameOf(UINT id) const;

    Output m_output;
    std::map<UINT, ControlInfo> m_controls;
};
