/*
 * Ties the controls of a template form to handlers and lets code read, set and press them by
 * control name. Windows built on it register handlers with OnClick; a click notification then
 * reaches OnCommand, which finds the control's template line by its id and runs the handler with
 * the array index. A name that yields no control is tolerated throughout: reads give false or an
 * empty string, writes and clicks do nothing.
 */
#include "readerctl/browse/SearchForm.h"

#include "platform/afx/Button.h"

namespace mor::readerctl {

SearchForm::SearchForm(const vb::VbFormTemplate& form) : vb::VbForm(form) {}

void SearchForm::OnClick(const std::string& name, std::function<void(int index)> handler) {
    // One handler serves a whole control array, and registering a name again replaces its handler.
    m_clicks[name] = std::move(handler);
}

void SearchForm::ClickButton(const std::string& name, int index) {
    // The cast is unchecked, so the name must be that of a button or check box.
    auto* button = static_cast<CButton*>(Control(name, index));
    if (button != nullptr) {
        button->Click();
    }
}

bool SearchForm::Checked(const std::string& name, int index) const {
    auto* box = static_cast<CButton*>(Control(name, index));
    return box != nullptr && box->GetCheck() == BST_CHECKED;
}

void SearchForm::SetChecked(const std::string& name, bool checked, int index) {
    if (auto* box = static_cast<CButton*>(Control(name, index))) {
        box->SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
    }
}

std::string SearchForm::Text(const std::string& name, int index) const {
    CWnd* control = Control(name, index);
    return control ? control->GetWindowText() : std::string();
}

void SearchForm::SetText(const std::string& name, const std::string& text, int index) {
    if (CWnd* control = Control(name, index)) {
        control->SetWindowText(text);
    }
}

BOOL SearchForm::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED && Template() != nullptr) {
        for (const vb::VbControlLine& line : Template()->controls) {
            CWnd* control = Control(line.name, line.index);
            if (control == nullptr || UINT(control->GetDlgCtrlID()) != LOWORD(wParam)) {
                continue;
            }
            auto handler = m_clicks.find(line.name);
            if (handler != m_clicks.end()) {
                // A copy: the handler may unload the window and this form with it.
                std::function<void(int)> run = handler->second;
                // The form may be gone after this call, so no member is touched before returning.
                run(line.index);
                return TRUE;
            }
            // The control is found but has no handler, so the base class gets the message.
            break;
        }
    }
    return vb::VbForm::OnCommand(wParam, lParam);
}

} // namespace mor::readerctl
