#pragma once
// The control's search windows and their handlers: the event search results window of unit
// searches (member SearchResults), the file search results window of raw-recording searches
// (frmFileSearch60D), the two progress windows (SearchProgress for a unit search,
// SearchProgress60D for a search on the PC), the retail search dialog (RetailSearch), the
// handlers of the recording database's search events (dbcls_*) and the tick of TmrTest that
// runs a scheduled raw-recording scan. Each window exists once per control and is made when
// first needed; the handlers are named after the member and the event, as the control's are.

#include "readerctl/core/CommandRow.h"
#include "readerctl/core/SearchWindows.h"
#include "readerctl/core/SourceCommands.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mor::vb {
class VbForm;
}

namespace mor::readerctl {

class ControlContext;
class clsDBAccess;
class frmEventSearchProgress;
class frmFileSearchResults;
class frmRetailSearch;
class frmSearchResults;

// What the searches need of the control beyond its context.
struct SearchesControl {
    // A jump to a block and field marked for the play engine; exact: to that very field.
    std::function<void(int32_t block, int32_t field, bool exact)> jumpTo;
    // The raw file's reader hears that the position jumped.
    std::function<void()> fileJumped;
    std::function<void()> stopPlay;
    // The on-screen time stamp is drawn again at the next field.
    std::function<void()> redrawTimeStamp;
    // The unit link runs over a dial-up line.
    std::function<bool()> dialUpLink;
    // Scans the open raw recording (SearchRecordedFile).
    std::function<void()> runFileSearch;
    // The open recording database (member dbcls); null when there is none.
    std::function<clsDBAccess*()> database;
    // The open file's name (for the recording database's search).
    std::function<std::string()> openFileName;
    // A search of a linked unit asks for alarms and motion (request 149) rather than events.
    std::function<bool()> alarmSearchWanted;
};

class Searches final : public SearchWindows {
public:
    static constexpr uint32_t kTmrTestIdleMs = 300;
    static constexpr uint32_t kTmrTestScheduledMs = 250;

    Searches(ControlContext& control, SearchesControl hooks);
    ~Searches() override;

    // SearchWindows.
    FileSearchResultsWindow& OpenFileSearch60D(bool& created) override;
    FileSearchResultsWindow* FindFileSearch60D() override;
    SearchProgressWindow& OpenSearchProgress60D() override;
    void CloseSearchProgress60D() override;
    void UnloadRetailSearch() override;
    void ClearEventSearchResults() override;
    void Yield() override;
    void ShowUnitSearchResults() override;
    void UnitSearchProgress(uint8_t percent) override;
    void CloseUnitSearchProgress() override;

    // The members, while they hold a window.
    frmSearchResults* SearchResults() const { return m_searchResults.get(); }
    frmFileSearchResults* FileSearch60D() const { return m_fileSearch60D.get(); }
    frmEventSearchProgress* SearchProgress() const { return m_searchProgress.get(); }
    frmEventSearchProgress* SearchProgress60D() const { return m_searchProgress60D.get(); }
    frmRetailSearch* RetailSearch() const { return m_retailSearch.get(); }
    // The event search results window, made (not loaded) when missing.
    frmSearchResults& SearchResultsWindow();

    // Handlers of the event search results window.
    // A jump to an exact field (a time found exactly in the open file) plays that very field;
    // a chosen result plays from its block's edge.
    enum class PointerJump : uint8_t { None = 0, BlockEdge, ExactField };
    void SearchResults_PositionPlayPointer(int32_t block, int32_t field, int32_t spare,
                                           int16_t camera,
                                           PointerJump jump = PointerJump::BlockEdge);
    void SearchResults_RequestNextResults();
    // The window settings exchanged with the container (command 0 at load, 1 at unload).
    void LoadFormInfo(vb::VbForm& form);
    void SaveFormInfo(vb::VbForm& form);

    // Handlers of the raw-recording results window.
    void frmFileSearch60D_ItemClicked60D(int32_t block, uint8_t field, uint8_t camera);
    void frmFileSearch60D_ShowAdSearchForm();
    void frmFileSearch60D_ShowRetailSearchForm();

    // The recording database's search events go to the dbcls_* handlers below.
    void AttachDatabase(clsDBAccess& database);
    void dbcls_StartSearch();
    void dbcls_StopSearch();
    void dbcls_ShowRetailSearchForm();
    void dbcls_ShowAdSearchForm();
    void dbcls_StartAdSearch();
    void dbcls_StopAdSearch();
    void dbcls_updatesearch(int16_t value);

    // Handlers of the two progress windows.
    void SearchProgress_RequestProgress();
    void SearchProgress_Cancel();
    void SearchProgress60D_Cancel();
    void SearchProgress60D_FormClosedbyUser();
    // Makes and loads the unit search's progress window when it is missing.
    void OpenUnitSearchProgress();

    // Handlers of the retail search dialog.
    void RetailSearch_StartRetailSearch(const std::string& sql);
    void RetailSearch_Start60DSearch();
    // Custom 189: the retail search dialog, made when missing, restored and shown modeless.
    void ShowRetailSearch();

    // A raw-recording scan runs at TmrTest's next tick, unless one is scheduled or running.
    void ScheduleFileSearch();
    void TmrTest_Timer();

    // The rows of the search commands (Custom 189, CustomWithString 127 and 136, Custom 127
    // and 122 of a unit and of a raw file).
    CommandRows Commands();
    // Custom 127 for a unit and a raw file or clip, 122 for a raw file or clip.
    SourceHandlers SourceCommands();
    // Custom 127 while a unit is linked, and for a raw file; Custom 122 for a raw file.
    Result<int32_t> Custom127ForUnit(const CommandCall& call);
    Result<int32_t> Custom127ForRawFile(const CommandCall& call);
    Result<int32_t> Custom122ForRawFile(const CommandCall& call);
    // Plays from the field nearest a unit time in the raw recording.
    std::function<Result<void>(uint32_t unitTime)> goToFilePosition;

private:
    class RawResults;
    class Progress60D;
    void Retire(std::unique_ptr<vb::VbForm> form);
    void ReleaseRetired();

    ControlContext& m_control;
    SearchesControl m_hooks;
    std::unique_ptr<frmSearchResults> m_searchResults;
    std::unique_ptr<frmFileSearchResults> m_fileSearch60D;
    std::unique_ptr<frmEventSearchProgress> m_searchProgress;
    std::unique_ptr<frmEventSearchProgress> m_searchProgress60D;
    std::unique_ptr<frmRetailSearch> m_retailSearch;
    std::unique_ptr<RawResults> m_rawResults;
    std::unique_ptr<Progress60D> m_progress60D;
    // Windows closed from inside their own events: deleted once their event is over.
    std::vector<std::unique_ptr<vb::VbForm>> m_retired;
};

} // namespace mor::readerctl
