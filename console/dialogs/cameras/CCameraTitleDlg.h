#pragma once
// Writes a title into a HelixDome (template 1401, "Title"): for a preset it opens the dome's
// title menu at the preset, the operator picks a row and types up to 16 characters, and OK
// sends them one by one; an area title sends the same stream. The dome needs 250 ms between
// commands: a timer paces them, so the console keeps answering meanwhile, and the dialog ends
// once the last command is queued.

#include "console/dialogs/sites/DomeCommandPacer.h"
#include "platform/afx/Dialog.h"

#include <cstdint>
#include <string>

class ConsoleServices;

class CCameraTitleDlg : public CDialog {
public:
    static constexpr UINT IDD = 1401;
    enum : UINT { IDC_ROW = 1084, IDC_TITLE = 1613 };
    static constexpr UINT_PTR kPaceTimer = 1;
    static constexpr int kTitleLength = 16;
    static constexpr int kRows = 12;
    enum TitleKind : uint8_t { kAreaTitle = 0, kPresetTitle = 1 };

    static const DialogTemplate& Template();

    explicit CCameraTitleDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(UINT_PTR nIDEvent) override;

    // Set by the caller.
    int m_nPreset = 0;
    int m_nAddress = 0;
    uint8_t m_nTitleKind = kPresetTitle;

    // What the title edit keeps of `text`: blanks, ',' to '<', '>', '?' and the letters.
    static std::string TitleCharacters(const std::string& text);

private:
    void OnSelchangeRow();
    void OnUpdateTitle();
    bool Sends() const { return m_nTitleKind <= kPresetTitle; }
    // The title menu's character command: "AAA(PP~".
    DomeCommandPacer::Step TitleStep(const std::string& parameter) const;
    void EnableButtons(bool enable);

    DomeCommandPacer m_pacer;
};
