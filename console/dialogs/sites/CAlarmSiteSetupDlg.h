#pragma once
// Places or edits an alarm contact (template 2518): what an alarm on it does (the camera, its
// monitor and preset, two functions or macros, the map, the priority), the levels that may
// shunt and acknowledge it, its input, and the operator's instructions; or marks it a status
// contact, whose reports drive an auxiliary site. Choosing a number without an icon while
// editing edits (or makes) a contact without an icon. Every stored contact is saved at once.

#include "console/dialogs/sites/CSiteSetupDlg.h"
#include "platform/afx/Geometry.h"

#include <array>
#include <cstdint>
#include <string>

class CAlarmSite;

class CAlarmSiteSetupDlg : public CSiteSetupDlg {
public:
    static constexpr UINT IDD = 2518;
    enum : UINT {
        IDC_ALARM = 271,
        IDC_CAMERA = 280,
        IDC_MONITOR = 1565,
        IDC_PRESET = 283,
        IDC_CALL_CAMERA = 241,
        IDC_WORD3 = 275,
        IDC_STILL = 1563,
        IDC_FUNCTION1 = 1145,
        IDC_FUNCTION2 = 286,
        IDC_SHOW_MAP = 274,
        IDC_PRIORITY = 278,
        IDC_SHUNT_LEVEL = 1540,
        IDC_ACK_LEVEL = 1542,
        IDC_STATUS_CONTACT = 1643,
        IDC_DIGITAL = 1055,
        IDC_SERIAL = 1053,
        IDC_NORMALLY_OPEN = 1533,
        IDC_NORMALLY_CLOSED = 1532,
        IDC_HOLD = 272,
        IDC_INSTRUCTIONS = 1059,
        IDC_ASSIGN = 279,
        IDC_MONITOR_LABEL = 1564,
        IDC_SHUNT_LABEL = 1541,
        IDC_PRIORITY_LABEL = 1539,
        IDC_SENSE_LABEL = 1543,
        IDC_FUNCTION2_LABEL = 277,
        IDC_MAP_LABEL = 273,
        IDC_SOURCE_LABEL = 281,
        IDC_HOLD_LABEL = 282,
        IDC_CAMERA_LABEL = 262,
        IDC_NUMBER_LABEL = 1051,
        IDC_INSTRUCTIONS_LABEL = 1058,
        IDC_FUNCTION1_LABEL = 1144,
        IDC_ACK_LABEL = 276,
        IDC_PRESET_LABEL = 284,
        IDC_OPTIONS_LABEL = 1544,
    };
    static constexpr size_t kMaxInstructions = 90;
    // Function list entries: "None", F0 to F160, then M1 to M999 (stored as 512 + macro).
    static constexpr int kLastFunctionEntry = 161;
    static constexpr int kLastMacro = 999;
    static constexpr int kMacroOffset = 351;
    // Entries 1 to 128 (F0 to F127) act on the camera called up.
    static constexpr int kLastCameraFunctionEntry = 128;

    static const DialogTemplate& Template();
    static uint16_t FunctionValue(int entry);
    static int FunctionEntry(uint16_t value);

    explicit CAlarmSiteSetupDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSelectAlarm();
    void OnSelectCamera();
    void OnSelectPriority();
    void OnSelectHold();
    void OnSelectFunction(UINT id);
    void OnSourceSerial();
    void OnSourceDigital();
    void OnStatusContact();
    void OnAssignAlarms();

    // Set by the opener.
    int m_bNewSite = 0;
    CPoint m_pLocation;
    uint16_t m_wIconCode = 0;
    std::string m_strMapName;
    int m_nAlarm = -1; // on IDOK: the number of the placed contact

private:
    CAlarmSite* OnMap(int number) const;
    CAlarmSite* OffMap(int number) const;
    std::string NumberLine(int number) const;
    bool CheckCameraForFunctions();
    void EnableCameraOptions(bool on);
    enum class Fields { Show, Enable, Disable };
    void EnableContactFields(Fields how);
    void EnableSave();
    void LoadContact(const CAlarmSite* site, bool reload);
    // Words 0 to 13 as the controls give them, and a 0 for word 14.
    std::array<uint16_t, 15> ContactWords() const;
    void FillContact(CAlarmSite& site, bool withLocation, int number, bool takesMapName);
    void SaveContact(int number);
    void SetChoice(UINT chosen, UINT other);

    std::string m_strPriority; // texts of 278 and 272 when last taken
    std::string m_strHold;
};
