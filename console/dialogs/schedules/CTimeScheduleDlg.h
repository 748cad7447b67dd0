#pragma once
// "Time Schedule" (template 2050): the operator picks alarm groups or camera sites, edits a
// group's members and description or a camera's function or macro, and sets up to six timed
// events for each day type of the owner in the day and time section
// (CTimeScheduleDlg_Day.cpp). Each save writes the third data file at once.
//
// A camera's schedule belongs to its function: picking another function replaces the
// schedule when the first day of the new function is saved, so Cancel loses nothing.

#include "platform/afx/Dialog.h"
#include "platform/afx/GdiObjects.h"
#include "platform/archive/MapStringToString.h"

#include <array>
#include <cstdint>
#include <string>

class ConsoleServices;
class CLocatorDoc;

class CTimeScheduleDlg : public CDialog {
public:
    static constexpr UINT IDD = 2050;
    // The main frame's "Time Schedule" command, under the right of that name.
    static constexpr UINT kCommand = 33020;
    static constexpr const char* kRight = "Time Schedule";
    enum : UINT {
        IDC_MINUTE = 2100,
        IDC_SAVE = 2101,
        IDC_DAY_SPIN = 2102,
        IDC_ACTION_SPIN = 2103,
        IDC_HOUR_SPIN = 2104,
        IDC_MINUTE_SPIN = 2105,
        IDC_DELETE = 2106,
        IDC_KEYPADS = 2107,
        IDC_ALARMS = 2108,
        IDC_FUNCTIONS = 2109,
        IDC_EVENT = 2110,
        IDC_SELECTION_LABEL = 2111,
        IDC_TIME_GROUP = 2112,
        IDC_DAY = 2113,
        IDC_DAY_LABEL = 2114,
        IDC_EVENT_LABEL = 2115,
        IDC_TIME_LABEL = 2116,
        IDC_ACTION_LABEL = 2117,
        IDC_HOUR = 2118,
        IDC_ACTION = 2119,
        IDC_INFO = 2120,
        IDC_SELECTION = 2121,
        IDC_OWNER_LABEL = 2122,
        IDC_SET_TIME = 2123,
        IDC_EVENT_SPIN = 2124,
        IDC_OWNER = 2125,
        IDC_DESCR_BUTTON = 2127,
        IDC_DESCRIPTION = 2128,
        IDC_DESCR_LABEL = 2129,
    };
    static constexpr int kMaxDescription = 13;
    // Placeholders of the information list.
    static constexpr const char* kMakeSelection = "        Make Selection From";
    static constexpr const char* kAlarmSelectBox = "          Alarm Select Box";
    static constexpr const char* kFunctionSelectBox = "        Function Select Box";
    static constexpr const char* kScheduleAssigned = "  Time Schedule Assigned";
    static constexpr const char* kForThisSite = "     For This Site.    ";

    static const DialogTemplate& Template();

    explicit CTimeScheduleDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // What the owner list holds.
    enum class Mode { None = 0, AlarmGroups = 1, CameraSites = 2 };
    // What the information list is to show.
    enum class InfoKind {
        None = 0,
        GroupMembers = 1, // the chosen group's alarms
        CameraState = 2,  // whether the chosen camera has a schedule
        WholeDay = 3,     // the day's six events
        CurrentEvent = 4, // the event being edited, in place
    };
    // An owner's list shows its group's members or its camera's state.
    static InfoKind InfoOf(Mode mode) {
        return mode == Mode::AlarmGroups   ? InfoKind::GroupMembers
               : mode == Mode::CameraSites ? InfoKind::CameraState
                                           : InfoKind::None;
    }

    Mode m_nMode = Mode::None;
    int m_nOwner = -1;
    std::string m_strSelection;
    std::string m_strDescription;
    CMapStringToString m_GroupMembers;
    uint16_t m_nSiteFunction = 0;

    // The day and time working record; entries 1-6 are events 1-6.
    int m_nDay = 0;
    int m_nEvent = 1;
    std::array<int, 7> m_EventHour{};
    std::array<int, 7> m_EventMinute{};
    std::array<int, 7> m_EventAction{};

    // ---- frame, modes, owners, groups (CTimeScheduleDlg.cpp) ----
    void EnterMode(Mode mode);
    void FillOwnerCombo(Mode mode);
    void FillSelectionList(Mode mode);
    void ShowInfo(InfoKind kind, const std::string& ownerText, int ownerIndex);
    void SaveGroup(int index);
    int StoredSiteFunction();
    void ShowSelectionList(bool show);
    void ShowOwnerCombo(bool show);
    void RefreshControls();

    // ---- the day and time section (CTimeScheduleDlg_Day.cpp) ----
    void ShowDaySection(bool show);
    uint16_t OwnerKey();
    void LoadDay(int day);
    // Saves `day` for the owner `ownerKey` (-1: the current owner).
    void SaveDay(int day, int ownerKey = -1);

private:
    void OnAlarmsMode();
    void OnFunctionsMode();
    void OnKeypadsMode();
    void OnOwnerChanged();
    void OnSelectionChanged();
    void OnInfoChanged();
    void OnDelete();
    void OnSave();
    void OnGroupDescrButton();
    void OnDescriptionUpdate();
    void OnDescriptionMaxText();

    void OnSetTime();
    void OnDaySpin(NMHDR* header, LRESULT* result);
    void OnEventSpin(NMHDR* header, LRESULT* result);
    void OnActionSpin(NMHDR* header, LRESULT* result);
    void OnHourSpin(NMHDR* header, LRESULT* result);
    void OnMinuteSpin(NMHDR* header, LRESULT* result);

    // The one-row lists: the row they show, and stepping it with wrap-around (a delta of 0
    // or less to the next row, a positive one to the previous).
    int Row(UINT id) const;
    void SetRow(UINT id, int row);
    int StepRow(UINT id, const NMHDR* header);
    // The action, hour or minute of the current event, stepped (not while the day is "None").
    void StepEventPart(UINT id, std::array<int, 7>& rows, const NMHDR* header);
    bool DaySectionShown() const;
    void ClearEvents();
    std::string EventLine(int event) const;
    void UpdateDayButton();
    // A camera chosen: its stored function is the one its days are saved with.
    void StartCamera();
    bool InfoHas(const char* prefix) const;
    std::string OwnerText(int index) const;
    void SetOwnerText(int index, const std::string& text);
    void Show(UINT id, bool show);
    void Enable(UINT id, bool enable);
    void SetModified(bool modified);
    bool Modified() const;
    CLocatorDoc* Doc() const;

    ConsoleServices& m_services;
    CFont m_Font;
};

// Runs the dialog modally for the console's "Time Schedule" command; IDOK or IDCANCEL.
int RunTimeScheduleDialog(ConsoleServices& services, CWnd* parent);
