/*
 * Turns what the hosted controls send to their container into lines of text for the script's
 * output. The script first stores a name and a mode under a control's id. Events and property
 * notices then arrive by id and are printed with that name, or with the bare number when the id is
 * unknown.
 */
#include "CControlHostWnd.h"

#include "ScriptValues.h"

namespace {

const DialogTemplate kHostTemplate{
    .id = 100,
    .caption = "Control Host",
    .cx = 420,
    .cy = 340,
    .units = TemplateUnits::Pixels,
    .controls = {},
};

} // namespace

CControlHostWnd::CControlHostWnd(Output output)
    : CDialog(kHostTemplate), m_output(std::move(output)) {}

void CControlHostWnd::SetControlInfo(UINT id, std::string name, bool designMode) {
    m_controls[id] = ControlInfo{std::move(name), designMode};
}

void CControlHostWnd::SetDesignMode(UINT id, bool designMode) {
    m_controls[id].designMode = designMode;
}

std::string CControlHostWnd::NameOf(UINT id) const {
    auto it = m_controls.find(id);
    return it != m_controls.end() ? it->second.name : std::to_string(id);
}

void CControlHostWnd::OnControlEvent(UINT nCtrlId, const mor::com::EventCall& call) {
    std::string line = "event " + NameOf(nCtrlId) + "." + std::string(call.name) + "(";
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        line += (i == 0 ? "" : ", ") + ShownValue(call.args[i]);
    }
    m_output(line + ")");
}

void CControlHostWnd::OnControlPropertyChanged(UINT nCtrlId, long, const std::string& name) {
    m_output("notice " + NameOf(nCtrlId) + "." + name);
}

// Answers only the user mode, and only for a known id: a control in design mode gets False.
// Otherwise FALSE is returned and *pvar stays untouched.
BOOL CControlHostWnd::OnAmbientProperty(UINT nCtrlId, long dispid, mor::com::Variant* pvar) {
    auto it = m_controls.find(nCtrlId);
    if (dispid == mor::com::DISPID_AMBIENT_USERMODE && it != m_controls.end()) {
        *pvar = mor::com::Variant::Boolean(!it->second.designMode);
        return TRUE;
    }
    return FALSE;
}
