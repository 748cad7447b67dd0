/*
 * Creates the search windows on first use and joins them by callbacks to the container, the unit
 * link, the raw recording scan and the recording database. The scan and the database see their
 * windows only through small adapters, so neither depends on the forms. Raw scans are not run by
 * the caller: ScheduleFileSearch arms the TmrTest timer, and its tick runs the scan through a
 * hook. Progress windows can close from inside their own callbacks, so they are moved to a retired
 * list and freed later instead of being deleted on the spot.
 */
#include "readerctl/browse/Searches.h"

#include "platform/afx/Wnd.h"
#include "platform/vb/VbTimer.h"
#include "platform/vb/VbWait.h"
#include "platform/win/Warning.h"
#include "readerctl/browse/ContainerSearch.h"
#include "readerctl/browse/FormPlace.h"
#include "readerctl/browse/RawSearchState.h"
#include "readerctl/browse/frmEventSearchProgress.h"
#include "readerctl/browse/frmFileSearchResults.h"
#include "readerctl/browse/frmRetailSearch.h"
#include "readerctl/browse/frmSearchResults.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DisplayService.h"
#include "readerctl/core/FileSearchResults.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UnitLinkService.h"
#include "readerctl/database/clsDBAccess.h"

#include <chrono>

namespace mor::readerctl {

// The raw-recording scan's view of the control's results window.
class Searches::RawResults final : public FileSearchResultsWindow {
public:
    // Only refers to the window, which must outlive this adapter; OpenFileSearch60D creates the
    // two together.
    explicit RawResults(frmFileSearchResults& window) : m_window(window) {}
    bool Visible() const override {
        // The handle is tested first, because the form object exists before its window does and
        // may remain after it is unloaded.
        return m_window.GetSafeHwnd() != nullptr && m_window.IsWindowVisible();
    }
    void Show() override {
        m_window.Load();
        // The qualified name calls the base form's Show directly, passing over any Show that
        // frmFileSearchResults has itself.
        m_window.vb::VbForm::Show();
    }
    void ClearList() override { m_window.ClearList(); }
    void Init60D() override {
        m_window.Load();
        m_window.Init60D();
    }
    void SetParent(const std::string& parent) override { m_window.SetParent(parent); }
    void BlockUpdate() override { m_window.BlockUpdate(); }
    void Add60DItem(const RawSearchHit& hit) override {
        m_window.Add60DItem(hit.startTime, hit.endTime, hit.block, hit.field, hit.camera, hit.text,
                            hit.typeText, hit.cameraText);
    }
    void FreeUpdate() override { m_window.FreeUpdate(); }
    void SelectFirstItem() override { m_window.SelectFirstItem(); }

private:
    frmFileSearchResults& m_window;
};

// The scan's view of the progress window SearchProgress60D.
class Searches::Progress60D final : public SearchProgressWindow {
public:
    // Keeps the owner and not the window: the user can close the progress window in mid-scan, so
    // each call asks for it anew and does nothing when there is none.
    explicit Progress60D(Searches& owner) : m_owner(owner) {}
    void ShowQuick(int16_t delayMs) override {
        if (frmEventSearchProgress* window = m_owner.SearchProgress60D()) {
            window->ShowQuick(delayMs);
        }
    }
    void UpdateProgressbar(int16_t value) override {
        if (frmEventSearchProgress* window = m_owner.SearchProgress60D()) {
            window->UpdateProgressbar(value);
        }
    }

private:
    Searches& m_owner;
};

namespace {

// The database class's view of the window it shows its hits in.
class DatabaseResults final : public FileSearchResults {
public:
    // Owns its window, unlike RawResults: whoever holds this object decides how long the results
    // window lives.
    explicit DatabaseResults(std::unique_ptr<frmFileSearchResults> window)
        : m_window(std::move(window)) {}
    void ClearList() override { m_window->ClearList(); }
    void InitRDB() override {
        m_window->Load();
        m_window->InitRDB();
    }
    void SetParent(const std::string& ownerName) override { m_window->SetParent(ownerName); }
    void AddItem(const std::string& timestr, int32_t camnum, const std::string& evtType,
                 const std::string& atmText, int32_t recId) override {
        m_window->AddItem(timestr, camnum, evtType, atmText, recId);
    }
    void Show() override {
        m_window->Load();
        m_window->vb::VbForm::Show();
    }
    void SelectFirstItem() override { m_window->SelectFirstItem(); }
    frmFileSearchResults& Window() { return *m_window; }

private:
    std::unique_ptr<frmFileSearchResults> m_window;
};

} // namespace

Searches::Searches(ControlContext& control, SearchesControl hooks)
    : m_control(control), m_hooks(std::move(hooks)) {
    m_progress60D = std::make_unique<Progress60D>(*this);
    // Without this timer no raw scan can start, since ScheduleFileSearch gives up when it is
    // missing.
    if (vb::VbTimer* timer = m_control.Timer("TmrTest")) {
        timer->onTimer = [this] { TmrTest_Timer(); };
    }
}

Searches::~Searches() {
    for (vb::VbForm* form : std::initializer_list<vb::VbForm*>{
             m_searchResults.get(), m_fileSearch60D.get(), m_searchProgress.get(),
             m_searchProgress60D.get(), m_retailSearch.get()}) {
        if (form != nullptr) {
            // Dropped first so that destroying the window runs no query-unload handler while this
            // object is being torn down.
            form->onQueryUnload = nullptr;
            form->DestroyWindow();
        }
    }
}

// Keeps a closed form's object alive until ReleaseRetired, because the call that closed it may
// still be running in that form. A null form is ignored.
void Searches::Retire(std::unique_ptr<vb::VbForm> form) {
    if (form) {
        m_retired.push_back(std::move(form));
    }
}

void Searches::ReleaseRetired() {
    // Must not be reached from a callback of a retired form, as it deletes the form under the
    // running code.
    m_retired.clear();
}

// Window settings with the container.

void Searches::LoadFormInfo(vb::VbForm& form) {
    LoadFormPlace(m_control, form);
}

void Searches::SaveFormInfo(vb::VbForm& form) {
    SaveFormPlace(m_control, form);
}

// The event search results window.

frmSearchResults& Searches::SearchResultsWindow() {
    if (!m_searchResults) {
        m_searchResults = std::make_unique<frmSearchResults>();
        // The callback passes no jump kind, so the default from the method's declaration applies.
        m_searchResults->PositionPlayPointer = [this](int32_t block, int32_t field, int32_t spare,
                                                      int16_t camera) {
            SearchResults_PositionPlayPointer(block, field, spare, camera);
        };
        m_searchResults->LoadFormInfo = [this](vb::VbForm& form) { LoadFormInfo(form); };
        m_searchResults->SaveFormInfo = [this](vb::VbForm& form) { SaveFormInfo(form); };
        m_searchResults->RequestNextResults = [this] { SearchResults_RequestNextResults(); };
    }
    return *m_searchResults;
}

void Searches::ShowUnitSearchResults() {
    // When this holds, the results window is neither created nor shown.
    if (ResultsForContainer()) {
        return;
    }
    frmSearchResults& window = SearchResultsWindow();
    window.Load();
    window.Show();
    window.UpdateGrid();
}

void Searches::ClearEventSearchResults() {
    // Clearing must not bring the window into being, so this goes by the member and not through
    // SearchResultsWindow, which would create it.
    if (m_searchResults && m_searchResults->Loaded()) {
        m_searchResults->ClearTheGrid();
    }
}

// Moves play to a chosen hit and then tells the container. The jump comes first, so that the
// events and the redrawn time stamp follow the new position. Missing hooks are skipped, but the
// PlayPositioned text event is raised in every case.
void Searches::SearchResults_PositionPlayPointer(int32_t block, int32_t field, int32_t spare,
                                                 int16_t camera, PointerJump jump) {
    (void)spare;
    const SourceState& source = m_control.Source();
    if (m_hooks.jumpTo) {
        m_hooks.jumpTo(block, field, jump == PointerJump::ExactField);
    }
    // Needs a raw file as the source and no live link; a clip does not count here, though other
    // parts of the search treat the two alike.
    if (source.diskMap == DiskMapSource::RawFile && !CurrentLink().linkUp && m_hooks.fileJumped) {
        m_hooks.fileJumped();
    }
    if (!CurrentPlay().playing) {
        m_control.Raise().GenericCommand(ContainerCommand::DisplayCleared);
        m_control.Raise().GenericCommand(ContainerCommand::PlayPositionMoved);
    }
    m_control.Raise().GenericStringCommand(ContainerText::PlayPositioned, "");
    // The hit's camera is sent only in single view.
    if (m_control.Display().Layout().SingleView == 1) {
        m_control.Raise().GenericStringDataCommand(ContainerData::SingleViewCamera, "", camera, 0,
                                                   0);
    }
    if (m_hooks.redrawTimeStamp) {
        m_hooks.redrawTimeStamp();
    }
}

void Searches::SearchResults_RequestNextResults() {
    UnitRequests& requests = m_control.UnitLink().Requests();
    // Set together with EventSearch: this flag is what sets a next page apart from the new search
    // of Custom127ForUnit, which clears it.
    requests.Set(RequestFlag::MoreResults);
    requests.Set(RequestFlag::EventSearch);
    if (!(m_hooks.dialUpLink && m_hooks.dialUpLink())) {
        OpenUnitSearchProgress();
        // On an ordinary link that is playing, the request ends with the progress window open and
        // no events raised. A dial-up link skips this test and always raises both.
        if (CurrentPlay().playing) {
            return;
        }
    }
    m_control.Raise().GenericCommand(ContainerCommand::DisplayCleared);
    m_control.Raise().GenericCommand(ContainerCommand::PlayPositionMoved);
}

// The progress windows.

void Searches::OpenUnitSearchProgress() {
    // Frees the windows retired by earlier searches, so that the list does not grow from one
    // search to the next.
    ReleaseRetired();
    if (!m_searchProgress) {
        m_searchProgress = std::make_unique<frmEventSearchProgress>();
        m_searchProgress->RequestProgress = [this] { SearchProgress_RequestProgress(); };
        m_searchProgress->Cancel = [this] { SearchProgress_Cancel(); };
        // Its close box only closes it: the unit's search goes on.
    }
    // Runs for an existing form too, which brings back a window that the user had closed by its
    // close box.
    m_searchProgress->Load();
}

void Searches::CloseUnitSearchProgress() {
    if (m_searchProgress) {
        m_searchProgress->Unload();
        // The window's own Cancel callback can lead here, so deleting the form now would free an
        // object whose code is still running. The move also leaves the member null, so later
        // progress reports are ignored and the next search makes a new form.
        Retire(std::move(m_searchProgress));
    }
}

void Searches::UnitSearchProgress(uint8_t percent) {
    if (m_searchProgress) {
        m_searchProgress->UpdateProgressbar(percent);
    }
}

void Searches::SearchProgress_RequestProgress() {
    UnitRequests& requests = m_control.UnitLink().Requests();
    // The second argument separates the two uses of command 134: 0 here when asking for progress,
    // 1 when cancelling.
    requests.SendUnitCommand(134, 0, 0);
    // The reply wait must not empty the socket: a page of results may be on its way.
    requests.ArmReplyWait(5'000);
}

void Searches::SearchProgress_Cancel() {
    UnitRequests& requests = m_control.UnitLink().Requests();
    // Either flag may have started the search, so both are cleared before the unit is told to
    // stop.
    requests.Clear(RequestFlag::EventSearch);
    requests.Clear(RequestFlag::AlarmSearch149);
    requests.SendUnitCommand(134, 1, 0);
    CloseUnitSearchProgress();
}

SearchProgressWindow& Searches::OpenSearchProgress60D() {
    ReleaseRetired();
    if (!m_searchProgress60D) {
        m_searchProgress60D = std::make_unique<frmEventSearchProgress>();
        m_searchProgress60D->Cancel = [this] { SearchProgress60D_Cancel(); };
        m_searchProgress60D->FormClosedbyUser = [this] { SearchProgress60D_FormClosedbyUser(); };
    }
    m_searchProgress60D->Load();
    // Returns the adapter and not the form. It stays valid for the life of this object, even when
    // the user closes the window during the scan.
    return *m_progress60D;
}

void Searches::CloseSearchProgress60D() {
    if (m_searchProgress60D) {
        m_searchProgress60D->Unload();
        Retire(std::move(m_searchProgress60D));
    }
}

void Searches::SearchProgress60D_Cancel() {
    // Only asks the search to stop and leaves the window open; it is closed by
    // CloseSearchProgress60D, which the database's stop events call.
    SearchStopRequested() = true;
}

void Searches::SearchProgress60D_FormClosedbyUser() {
    SearchProgress60D_Cancel();
    // Closed by its close box: the window is gone at once.
    if (m_searchProgress60D) {
        // Retired and not deleted, because this callback comes from the form itself. The member
        // becomes null, which dbcls_updatesearch tests.
        Retire(std::move(m_searchProgress60D));
    }
}

// Lets waiting messages through without a real wait: the condition already holds and the time
// limit is zero. A Cancel or close click may be handled inside this call, so a caller must expect
// the stop flag to be set and the progress window to be gone afterwards.
void Searches::Yield() {
    vb::WaitPumping([] { return true; }, std::chrono::milliseconds(0));
}

// The raw-recording results window.

FileSearchResultsWindow& Searches::OpenFileSearch60D(bool& created) {
    // Must be read before the form is made. It is true on the first call and false on later ones,
    // which reuse the same form with its callbacks.
    created = !m_fileSearch60D;
    if (!m_fileSearch60D) {
        m_fileSearch60D = std::make_unique<frmFileSearchResults>();
        m_fileSearch60D->ItemClicked60D = [this](int32_t block, uint8_t field, uint8_t camera) {
            frmFileSearch60D_ItemClicked60D(block, field, camera);
        };
        m_fileSearch60D->LoadFormInfo = [this](vb::VbForm& form) { LoadFormInfo(form); };
        m_fileSearch60D->SaveFormInfo = [this](vb::VbForm& form) { SaveFormInfo(form); };
        m_fileSearch60D->ShowAdSearchForm = [this] { frmFileSearch60D_ShowAdSearchForm(); };
        m_fileSearch60D->ShowRetailSearchForm = [this] { frmFileSearch60D_ShowRetailSearchForm(); };
        m_rawResults = std::make_unique<RawResults>(*m_fileSearch60D);
    }
    m_fileSearch60D->Load();
    return *m_rawResults;
}

FileSearchResultsWindow* Searches::FindFileSearch60D() {
    // Null until the first OpenFileSearch60D. After that it is non-null even if the window has
    // been closed, so test Visible() to learn whether it is on screen.
    return m_rawResults.get();
}

void Searches::frmFileSearch60D_ItemClicked60D(int32_t block, uint8_t field, uint8_t camera) {
    if (m_hooks.jumpTo) {
        m_hooks.jumpTo(block, field, true);
    }
    SearchResults_PositionPlayPointer(block, field, 0, camera);
}

void Searches::frmFileSearch60D_ShowAdSearchForm() {
    // Opens no window here and leaves the advanced search to the container, whereas the retail
    // search below also shows its own dialog.
    m_control.Raise().GenericCommand(ContainerCommand::AdvancedSearchShown);
}

void Searches::frmFileSearch60D_ShowRetailSearchForm() {
    m_control.Raise().GenericCommand(ContainerCommand::RetailSearchShown);
    ShowRetailSearch();
}

// The recording database's events.

void Searches::AttachDatabase(clsDBAccess& database) {
    // These callbacks capture this object, so it must live as long as the database may raise them.
    database.StartSearch = [this] { dbcls_StartSearch(); };
    database.StopSearch = [this] { dbcls_StopSearch(); };
    database.StartAdSearch = [this] { dbcls_StartAdSearch(); };
    database.StopAdSearch = [this] { dbcls_StopAdSearch(); };
    database.UpdateSearch = [this](int16_t value) { dbcls_updatesearch(value); };
    database.YieldToMessages = [this] { Yield(); };
    // The click handler below holds a reference to the database, which must therefore outlive the
    // windows made here.
    database.MakeResultsWindow = [this, &database]() -> std::unique_ptr<FileSearchResults> {
        auto window = std::make_unique<frmFileSearchResults>();
        // A hit clicked (or the first one selected at the end of a search) becomes the record
        // the database plays next.
        window->ItemClicked = [&database](int32_t recId) {
            // A click has no caller that could take an error, so a failed move is only reported.
            if (Result<void> moved = database.ItemClicked(recId); !moved) {
                win::ReportWarning("search hit " + std::to_string(recId) + ": " +
                                   moved.error().message);
            }
        };
        window->LoadFormInfo = [this](vb::VbForm& form) { LoadFormInfo(form); };
        window->SaveFormInfo = [this](vb::VbForm& form) { SaveFormInfo(form); };
        window->ShowRetailSearchForm = [this] { dbcls_ShowRetailSearchForm(); };
        window->ShowAdSearchForm = [this] { dbcls_ShowAdSearchForm(); };
        return std::make_unique<DatabaseResults>(std::move(window));
    };
}

void Searches::dbcls_StartSearch() {
    // The retail dialog is unloaded before the progress window opens; the advanced search below
    // has no such dialog and raises SearchStarted instead.
    UnloadRetailSearch();
    OpenSearchProgress60D();
    m_searchProgress60D->ShowQuick(300);
}

void Searches::dbcls_StopSearch() {
    CloseSearchProgress60D();
}

void Searches::dbcls_ShowRetailSearchForm() {
    m_control.Raise().GenericCommand(ContainerCommand::RetailSearchShown);
    ShowRetailSearch();
}

void Searches::dbcls_ShowAdSearchForm() {
    m_control.Raise().GenericCommand(ContainerCommand::AdvancedSearchShown);
}

void Searches::dbcls_StartAdSearch() {
    m_control.Raise().GenericCommand(ContainerCommand::SearchStarted);
    OpenSearchProgress60D();
    m_searchProgress60D->ShowQuick(300);
}

void Searches::dbcls_StopAdSearch() {
    CloseSearchProgress60D();
}

void Searches::dbcls_updatesearch(int16_t value) {
    // The user may have closed the window while the search was still reporting.
    if (m_searchProgress60D) {
        m_searchProgress60D->UpdateProgressbar(value);
    }
}

// The retail search dialog.

void Searches::ShowRetailSearch() {
    if (!m_retailSearch) {
        m_retailSearch = std::make_unique<frmRetailSearch>();
        m_retailSearch->LoadFormInfo = [this](vb::VbForm& form) { LoadFormInfo(form); };
        m_retailSearch->SaveFormInfo = [this](vb::VbForm& form) {
            SaveFormInfo(form);
            // The save callback doubles as the notice to the container that the dialog has closed.
            m_control.Raise().GenericCommand(ContainerCommand::RetailSearchClosed);
        };
        m_retailSearch->StartRetailSearch = [this](const std::string& sql) {
            RetailSearch_StartRetailSearch(sql);
        };
        m_retailSearch->Start60DSearch = [this] { RetailSearch_Start60DSearch(); };
        m_retailSearch->containerCameraMask = [] {
            // Keeps the low 16 bits only: a negative 16-bit value such as -32768 would widen to
            // 0xFFFF8000, and the mask brings it back to 0x8000.
            return uint32_t(CurrentLink().siteCameraMask16) & 0xFFFF;
        };
        m_retailSearch->rawRecordingWithoutLink = [this] {
            const DiskMapSource map = m_control.Source().diskMap;
            return (map == DiskMapSource::Clip || map == DiskMapSource::RawFile) &&
                   !CurrentLink().linkUp;
        };
    }
    m_retailSearch->Load();
    // A dialog left minimised is restored first, so that the user sees it come up.
    if (m_retailSearch->IsIconic()) {
        m_retailSearch->ShowWindow(SW_RESTORE);
    }
    m_retailSearch->Show();
}

void Searches::UnloadRetailSearch() {
    if (m_retailSearch && m_retailSearch->Loaded()) {
        m_retailSearch->Unload();
    }
}

void Searches::RetailSearch_StartRetailSearch(const std::string& sql) {
    if (m_hooks.stopPlay) {
        m_hooks.stopPlay();
    }
    m_control.Raise().GenericCommand(ContainerCommand::DisplayCleared);
    // The database is asked for at each search, since the open recording can change. With no hook
    // or no database, nothing is searched.
    clsDBAccess* database = m_hooks.database ? m_hooks.database() : nullptr;
    if (database != nullptr) {
        if (Result<void> searched = database->RetailSearch(sql); !searched) {
            win::ReportWarning("Vidmora: the retail search failed: " + searched.error().message);
        }
    }
}

void Searches::RetailSearch_Start60DSearch() {
    if (m_hooks.stopPlay) {
        m_hooks.stopPlay();
    }
    m_control.Raise().GenericCommand(ContainerCommand::DisplayCleared);
    // Replaces any search text stored earlier. Text and mode must both be set before scheduling,
    // because the scan reads them when the timer fires.
    Tables().Search.SearchText = "*";
    RawSearch().retailMode = true;
    ScheduleFileSearch();
}

// TmrTest.

void Searches::ScheduleFileSearch() {
    vb::VbTimer* timer = m_control.Timer("TmrTest");
    if (timer == nullptr || timer->Interval() != kTmrTestIdleMs) {
        return; // one is scheduled or running
    }
    timer->SetInterval(kTmrTestScheduledMs);
    timer->SetEnabled(true);
}

void Searches::TmrTest_Timer() {
    vb::VbTimer* timer = m_control.Timer("TmrTest");
    if (timer) {
        // Stopped before the scan, which may pump messages; otherwise a further tick could start a
        // second scan inside the first.
        timer->SetEnabled(false);
    }
    if (m_hooks.runFileSearch) {
        m_hooks.runFileSearch();
    }
    if (timer) {
        // Restored only after the scan. Until then the interval still reads kTmrTestScheduledMs,
        // so a search asked for during the scan is turned away by ScheduleFileSearch; from here on
        // a new one is accepted.
        timer->SetInterval(kTmrTestIdleMs);
    }
}

} // namespace mor::readerctl
