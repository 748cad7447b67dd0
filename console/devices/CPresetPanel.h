#pragma once
// The dome preset panel: the narrow modeless panel at the right edge of the main frame
// (template 152) through which the operator programs a dome: presets, the pan limits, tour
// entries, and the areas of a HelixDome. The application creates it once at start-up, owned by
// the main frame, and keeps it hidden until a dome is called up. It never takes activation.
//
// Every action becomes commands for the panel's own dome. The dome needs 250 ms between
// programming commands: a timer paces them, so the console keeps answering meanwhile.

#include "console/dialogs/sites/DomeCommandPacer.h"
#include "platform/afx/Button.h"
#include "platform/afx/Dialog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ConsoleServices;
class CWordArray;

// The tour button: a right click steps its tour number 1 to 4 and round again.
class CTourButton : public CButton {
public:
    void OnRButtonDown(UINT nFlags, CPoint point) override;
};

class CPresetPanel : public CDialog {
public:
    static constexpr UINT kTemplateId = 152;
    static constexpr UINT_PTR kPaceTimer = 1;

    enum : UINT {
        IDC_CLEAR = 217,
        IDC_PRESETS = 1103,
        IDC_DWELL_LABEL = 1104,
        IDC_SET = 1105,
        IDC_TOUR = 1107,
        IDC_PRESET_LABEL = 1108,
        IDC_EXIT = 1517,
        IDC_DWELL = 1552,
        IDC_SET_TITLE = 1612,
        IDC_FOCUS = 1636,
    };

    enum Mode : uint8_t {
        kPlainPresets = 0,
        kHelixPresets = 1,
        kAreas = 2,
        kSeekSpeedStep = 3,
        kTourStepStep = 4,
    };

    static const DialogTemplate& Template();

    // Creates the panel at once, hidden, owned by `pParent`.
    explicit CPresetPanel(CWnd* pParent, ConsoleServices* services = nullptr);
    ~CPresetPanel() override;

    // The console the commands, prompts and saves go to; without it the panel sends nothing.
    void SetServices(ConsoleServices* services);

    BOOL OnInitDialog() override;
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnShowWindow(BOOL bShow, UINT nStatus) override;

    // The rows of a mode (0, 1 or 2) for a dome's preset words.
    static std::vector<std::string> Rows(uint8_t mode, const CWordArray& words);
    // The text of one row for its stored word.
    static std::string RowText(uint8_t mode, int row, uint16_t word);
    // The word a set row stores on Exit (modes 0 and 1; `titled` is the kept title flag);
    // a row without '*' stores nothing (nullopt is not needed: 0).
    static uint16_t PresetWord(uint8_t mode, int row, const std::string& text, uint16_t titled);

    // The call-up: the dome, its mode and rows, the labels and buttons of the mode.
    void CallUp(int address, uint8_t mode, const CWordArray& words, int singlePreset = -1);

    void UpdateButtons(bool program);
    void ProgramPreset(int preset);
    // The logout: a shown panel closes as Exit closes it (its rows kept in the dome's record),
    // whatever row is selected, so nobody programs the dome after its user.
    void CloseForLogout();

    int m_bCloseVideoOnExit = 0;
    // After each step the dome took: the live video window enabled and given the keys, so the
    // operator steers on from there.
    std::function<void()> m_focusLiveVideo;
    uint8_t m_nPanelMode = kPlainPresets;
    int m_bDwellAssign = 0;
    int m_bSinglePreset = 0;
    int m_nSinglePreset = 0;
    int m_nDomeAddress = 0;
    int m_nTour = 1;
    int m_nDwell = 0;
    int m_nSeekSpeed = 0;

protected:
    void OnCancel() override;

private:
    void FocusLiveVideo();
    void OnSet();
    void OnClear();
    void OnTour();
    void OnExit();
    // Exit's steps once it is taken: the rows into the dome's record, the panel hidden and the
    // console told, the record saved.
    void Close();
    void OnSetTitle();
    void OnFocus();
    void OnSelchangePresetList();
    void OnSelchangeDwellList();

    std::string SelectedRow() const;
    void ReplaceRow(int index, const std::string& text, bool select);
    void ShowDwellControls(bool show);
    void FillDwellList(const std::vector<std::string>& rows);
    void Enable(UINT id, bool enable);
    void Prompt(const std::string& text);
    // "AAAcpp~": the dome's address, a command letter and two parameter characters.
    std::string Command(char letter, const std::string& parameter) const;
    DomeCommandPacer::Step Send(char letter, int number, bool wait = true) const;
    void Run(std::vector<DomeCommandPacer::Step> steps);

    CTourButton m_tourButton;
    ConsoleServices* m_services = nullptr;
    std::unique_ptr<DomeCommandPacer> m_pacer;
    int m_nPreviousRow = -1;
};
