#pragma once
// A window of the search part: a template form whose buttons and check boxes run handlers by
// control name, and whose handlers are pressed from code as a person presses them.

#include "platform/vb/VbForm.h"

#include <functional>
#include <map>
#include <string>

namespace mor::readerctl {

class SearchForm : public vb::VbForm {
public:
    explicit SearchForm(const vb::VbFormTemplate& form);

    // As a person's click on the named button or check box (index -1: not in an array).
    void ClickButton(const std::string& name, int index = -1);
    // A check box's state; false for none.
    bool Checked(const std::string& name, int index = -1) const;
    void SetChecked(const std::string& name, bool checked, int index = -1);
    std::string Text(const std::string& name, int index = -1) const;
    void SetText(const std::string& name, const std::string& text, int index = -1);

protected:
    // The handler of a click on a named control.
    void OnClick(const std::string& name, std::function<void(int index)> handler);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    std::map<std::string, std::function<void(int index)>> m_clicks;
};

} // namespace mor::readerctl
