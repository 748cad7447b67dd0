#pragma once
// The mobile-unit settings window: where and how the images of mobile units are recorded, the
// program that opens their log files, whether their address list is used, and the operator's
// list of actions kept in its own text file. OK writes the actions file first, then the
// control's live settings and the registry; a file that cannot be written is said and nothing
// else changes. Cancel changes nothing.

#include "platform/afx/ToolTipCtrl.h"
#include "platform/vb/VbForm.h"
#include "readerctl/core/CommandRow.h"
#include "readerctl/core/ControlSettings.h"
#include "readerctl/core/TextIds.h"

#include <string>
#include <vector>

namespace mor::readerctl {

class frmRQSetup : public vb::VbForm {
public:
    static const vb::VbFormTemplate kTemplate;
    static constexpr int kActionMaxLength = 250;

    // `settings` holds the working folder and the live copy of the registry values.
    explicit frmRQSetup(ControlSettings& settings);

    // The buttons, as a click runs them.
    void ClickEventFilePath();
    void ClickAlarmFilePath();
    void ClickActionsFilePath();
    void ClickAppFilePath();
    void ClickAdd();
    void ClickRemove();
    void ClickOK();
    void ClickCancel();

    // The actions as the list shows them.
    std::vector<std::string> Actions() const;

private:
    void Form_Load();
    void ApplySetupTexts();
    // The list shows the actions of that file; an empty path or no such file shows none.
    void LoadActions(const std::string& actionFile);
    std::string BoxText(const char* name) const;
    void SetBoxText(const char* name, const std::string& text);
    void BrowseFolderInto(const char* box);
    // The path chosen in the open-file dialog; empty when cancelled.
    std::string AskFile(TextId titleText, const std::string& filter, bool programsOnly);
    bool WriteActionFile(const std::string& path);

    ControlSettings& m_settings;
    CToolTipCtrl m_toolTips;
};

// The control's Custom 163: makes the settings window once, shows it not modal each time.
CommandRow RqSetupCommandRow();

} // namespace mor::readerctl
