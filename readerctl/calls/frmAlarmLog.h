#pragma once
// The alarm log window, the alarm monitor's main window: a grid of the alarm groups of the open
// alarm database (one row a group, new alarms red), the system log below it, and the commands
// on the selection (connect to the site, site information, play, mark as new or seen). Split by
// topic: the frame (frmAlarmLog.cpp), the grid (_Grid) and the system log (_SystemLog).

#include "platform/dao/Dao.h"
#include "platform/vb/VbForm.h"
#include "readerctl/core/ActiveAlarmLog.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace mor::readerctl {

class clsAlmDBAccess;

class frmAlarmLog : public vb::VbForm, public ActiveAlarmLog {
public:
    static const vb::VbFormTemplate kTemplate;
    static constexpr int kGridCols = 9;
    static constexpr COLORREF kNewAlarmColour = RGB(255, 0, 0);

    // viewMode: the library's AlarmViewMode (0 all alarms, 1 only new ones), shared with the
    // control, which loads and saves it.
    frmAlarmLog(clsAlmDBAccess* database, int32_t& viewMode);
    ~frmAlarmLog() override;

    // The window's events, handled by the control.
    struct Events {
        std::function<void(std::vector<int32_t> indexes)> setAlarmLogSelection;
        std::function<void(int32_t group)> alarmMonitorConnect;
        std::function<void()> closeTheAlarmMachine;
        std::function<void(bool startPlay)> alarmPlayMode;
        std::function<void(const std::string& fileName)> openNewDatabase;
        std::function<void(frmAlarmLog& window)> loadFormInfo;
        std::function<void(frmAlarmLog& window)> saveFormInfo;
        std::function<void(std::string& text)> getUnitDescription;
        // The settings window, shown modally.
        std::function<void()> showSettings;
    };
    Events events;
    // The database of the next load; the window reports to it while loaded.
    void SetDatabase(clsAlmDBAccess* database) { m_database = database; }
    // The open database's path name and the folder File > Open starts in.
    std::string databaseName;
    std::string fileSaveFolder;

    // The grid (frmAlarmLog_Grid.cpp).
    // Lists the system log and the alarm groups again from the database.
    void UpdateTheGrid();
    void UpdateGridRow(const AlarmGridRow& row, bool autoScroll) override;
    // The group shown in a grid row; 0 for the header row and rows past the end.
    int32_t GroupOfRow(int row) const;
    COLORREF RowColour(int row) const;
    // The grid's mouse button pressed and its key released, as the grid raises them.
    void Grid_MouseDown(int button);
    void Grid_KeyUp(int keyCode);
    void RefreshSelection();
    bool SelectionCommandsEnabled() const { return m_selectionCommands; }
    // Times the hourglass pointer was shown (a long selection or deletion, a reload).
    int HourglassShown() const { return m_hourglassShown; }

    // The system log (frmAlarmLog_SystemLog.cpp).
    void AddLogItem(const std::string& unitAddress, uint32_t unitTime,
                    const std::string& logText) override;
    void LV1_ColumnClick(int column);
    void LV1_RightButtonDown();
    // The clipboard's text of Copy System Log.
    std::string SystemLogText() const;
    void CopySystemLog();

    // The frame (frmAlarmLog.cpp): the tool bar "tlbTool" with its buttons by key ("Connect",
    // "SiteInfo", "View" with its menu, "Play"), the View menu's entries 1 to 5, and the menu
    // bar "mnuBar": File (Open, Copy System Log) and Setup (Alarm Monitor Settings).
    void ToolbarClick(const std::string& key);
    void ViewMenuClick(int entry);
    void FileOpen();
    void SetupAlarmMonitorSettings();
    std::string ViewCaption() const { return m_viewCaption; }

    // The control's unload: SaveFormInfo, then CloseTheAlarmMachine.
    bool UnloadLog();

protected:
    void OnSize(UINT nType, int cx, int cy) override;

private:
    struct GroupRow {
        int32_t group = 0;
        COLORREF rowColour = 0;
    };
    void Form_Load();
    // The captions and tool tips of the tool bar, its View menu and the menu bar (the
    // buttons and menus made at the first load).
    void ApplyWindowTexts();
    void SetViewCaption(const std::string& caption);
    void Form_Unload();
    void ClearGridSelection();
    void EnableSelectionCommands(bool enabled);
    void SetGridRowColour(int row, COLORREF colour);
    // The groups' rows in the order their first records were stored (in view mode 1, their
    // first new records).
    mor::Result<std::vector<int32_t>> ListGroups(dao::Database& db) const;
    // The grid's rows from first to last filled from their groups' records as they come into
    // sight (the grid's onFetchRows).
    void FetchGroupRows(int first, int last);
    // What records leave in their group's row: the last one's site (as GetUnitDescription
    // described it), camera, kind, format and colour, the last time that is not a post-alarm
    // one, the last count of each kind.
    struct GroupRowValues {
        const AlarmGridRow* last = nullptr;
        const AlarmGridRow* timed = nullptr;
        const AlarmGridRow* counted[3] = {}; // pre-alarm, main, post-alarm
        std::string description;
    };
    // A record taken into its row's values, its unit described (GetUnitDescription).
    void TakeRecord(GroupRowValues& values, const AlarmGridRow& record);
    void WriteRow(int row, const GroupRowValues& values);
    // GetUnitDescription's "OPEN" before the first description of a run and "CLOSE" after the
    // last, however the runs nest.
    void BeginDescriptions();
    void EndDescriptions();
    void SetGridColumns();
    void DeleteSelectedGroups();
    bool RefillSystemLog();
    // The hourglass pointer from a long operation's start until the outermost operation ends
    // (an OperationScope at the top of each), however it ends.
    void ShowHourglass();
    class OperationScope {
    public:
        explicit OperationScope(frmAlarmLog& window);
        ~OperationScope();
        OperationScope(const OperationScope&) = delete;
        OperationScope& operator=(const OperationScope&) = delete;

    private:
        frmAlarmLog& m_window;
    };

    // The open database, or a closed one when there is none.
    dao::Database ActiveDatabase() const;

    clsAlmDBAccess* m_database = nullptr;
    bool m_attached = false;
    int32_t& m_viewMode;
    std::vector<GroupRow> m_groupRows{GroupRow{}};
    std::unordered_map<int32_t, int> m_rowOfGroup;
    int m_describing = 0;
    bool m_selectionCommands = false;
    int m_hourglassShown = 0;
    int m_operations = 0;
    bool m_waitPointer = false;
    std::string m_viewCaption;
    bool m_unloading = false;
};

} // namespace mor::readerctl
