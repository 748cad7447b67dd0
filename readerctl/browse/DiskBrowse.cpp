// The control's handlers of the disk view's and the activity grid editor's events, and the
// disk view as playback and the unit link see it.
#include "readerctl/browse/DiskBrowse.h"

#include "readerctl/browse/FormPlace.h"

#include "platform/vb/VbPictureBox.h"
#include "platform/win/Warning.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DisplayService.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/UnitLinkService.h"
#include "readerctl/core/UnitTypeCodes.h"

#include <string>

namespace mor::readerctl {

namespace {} // namespace

DiskBrowse::DiskBrowse(ControlContext& control, DiskBrowseHooks hooks)
    : m_control(control), m_hooks(std::move(hooks)) {}

DiskBrowse::~DiskBrowse() {
    if (m_control.Display().ActivityGrid() == this) {
        m_control.Display().SetActivityGrid(nullptr);
    }
}

int32_t DiskBrowse::Custom(int16_t command, int32_t param1, int32_t param2) {
    return m_hooks.custom ? m_hooks.custom(command, param1, param2) : 0;
}

frmDiskView* DiskBrowse::DiskViewWindow() const {
    return m_diskView && m_diskView->Loaded() ? m_diskView.get() : nullptr;
}

frmActGrid* DiskBrowse::ActGridWindow() const {
    return m_actGrid && m_actGrid->Loaded() ? m_actGrid.get() : nullptr;
}

frmSaveFile& DiskBrowse::SaveFileWindow() {
    if (!m_saveFile) {
        m_saveFile = std::make_unique<frmSaveFile>(m_control, m_hooks.saveFile);
    }
    return *m_saveFile;
}

// No save window: no export runs, so no image is wanted and no block awaited.
class DiskBrowse::NoExport final : public ExportWindow {
public:
    MobileUnitDatabase* ExportDatabase() override { return nullptr; }
    int32_t NewImage(int32_t) override { return 0; }
    void NewBlock(std::span<const uint8_t>) override {}
    void LinkEnded() override {}
};

ExportWindow& DiskBrowse::Export() {
    if (m_saveFile) {
        return *m_saveFile;
    }
    if (!m_noExport) {
        m_noExport = std::make_unique<NoExport>();
    }
    return *m_noExport;
}

// --- The disk view as playback and the unit link see it ---

bool DiskBrowse::HasDiskView() const {
    return DiskViewWindow() != nullptr;
}

void DiskBrowse::SetPlayMarker(int32_t block) {
    if (frmDiskView* view = DiskViewWindow()) {
        view->SetPlayMarker(block);
    }
}

void DiskBrowse::NewDataFlags(uint8_t flags) {
    if (frmDiskView* view = DiskViewWindow()) {
        view->New_Data_Flags(flags);
    }
}

void DiskBrowse::SetRecordMarker(int32_t position) {
    if (frmDiskView* view = DiskViewWindow()) {
        view->SetRecordMarker(position);
    }
}

void DiskBrowse::SetPlayMarkerToEnd() {
    if (frmDiskView* view = DiskViewWindow()) {
        view->SetPlayMarkerToEnd();
    }
}

void DiskBrowse::ShowDiskView() {
    // One window; a new table is analysed in the window that shows.
    if (!m_diskView) {
        m_diskView = std::make_unique<frmDiskView>(static_cast<DiskViewEvents&>(*this));
        m_diskView->onSaveFile = [this](frmDiskView& view) {
            SaveFileWindow().ShowModalOver(view);
        };
    }
    frmDiskView& view = *m_diskView;
    view.ProductionMenus = m_control.Settings().Bandwidth.EnableProductionMenus;
    const DiskMapSource source = m_control.Source().diskMap;
    const bool fromFile = source == DiskMapSource::RawFile || source == DiskMapSource::Clip;
    view.SetMiniHeaders(fromFile && m_hooks.fileMiniHeaders ? m_hooks.fileMiniHeaders() : nullptr);
    if (!view.Load()) {
        return;
    }
    if (view.IsIconic()) {
        view.ShowWindow(SW_RESTORE);
    }
    view.BringWindowToTop();
    view.Show();
    view.RefreshTheGraphs();
}

void DiskBrowse::UnloadDiskView() {
    if (frmDiskView* view = DiskViewWindow()) {
        view->Unload();
    }
}

// --- DiscView_ handlers ---

void DiskBrowse::PositionPlayPointer(int32_t& index) {
    Custom(1, index, 0);
    m_control.Raise().GenericCommand(ContainerCommand::DisplayCleared);
    m_control.Raise().GenericCommand(ContainerCommand::PlayPointChosen);
}

void DiskBrowse::AskForDiskMapAgain() {
    UnitRequests& requests = m_control.UnitLink().Requests();
    if (IsSeveralDiskUnit(m_control.Source().unitKind)) {
        requests.Set(RequestFlag::DiskList148);
        requests.Set(RequestFlag::DiskHeaders101);
    } else if (CurrentPlay().playing) {
        // Asked for once the engine is free of the play requests.
        requests.DiskMapWanted = true;
    } else {
        requests.SendUnitCommand(101, 0, 0);
    }
}

void DiskBrowse::GenericEvent(int32_t& value1, int32_t& value2) {
    switch (value1) {
    case NumberOf(DiskViewCommand::StopPlay):
        if (m_hooks.stopPlay) {
            m_hooks.stopPlay();
        }
        m_control.Raise().GenericCommand(ContainerCommand::DisplayCleared);
        if (m_hooks.closeRecordedFile) {
            m_hooks.closeRecordedFile();
        }
        break;
    case NumberOf(DiskViewCommand::ReadBlock):
        Custom(113, 0, 0); // drops unit data not handled yet
        Custom(104, value2, 0);
        break;
    case NumberOf(DiskViewCommand::AskDiskMap):
        AskForDiskMapAgain();
        break;
    case NumberOf(DiskViewCommand::ChooseVolume): {
        UnitRequests& requests = m_control.UnitLink().Requests();
        const bool wanted = requests.DiskMapWanted;
        Custom(1003, value2, 0); // the volume, as a byte
        requests.DiskMapWanted = wanted;
        requests.Set(RequestFlag::DiskList148);
        requests.Set(RequestFlag::DiskHeaders101);
        break;
    }
    case NumberOf(DiskViewCommand::ShowFields):
        m_control.SetStoredProperty("WaveletDisplayEnable", com::Variant::Boolean(value2 != 0));
        break;
    case NumberOf(DiskViewCommand::LayoutForty):
        m_control.SetStoredProperty("Multi_Screen_Mode", com::Variant::Integer(40));
        break;
    default:
        break;
    }
}

void DiskBrowse::LoadFormInfo(frmDiskView& window) {
    // The container is asked with the place the window took (its default or where it last
    // closed) and moves it to the place it keeps; one that does not answer leaves it there.
    CRect r;
    window.GetWindowRect(&r);
    int32_t left = vb::PixelsToTwips(r.left);
    int32_t top = vb::PixelsToTwips(r.top);
    int32_t unused = 0;
    m_control.Raise().AskStringDataCommand(ContainerData::WindowPlace, frmDiskView::kName, left,
                                           top, unused);
    window.SetWindowPos(nullptr, vb::TwipsToPixels(left), vb::TwipsToPixels(top), 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER);
}

void DiskBrowse::SaveFormInfo(frmDiskView& window) {
    SaveFormPlace(m_control, window);
}

void DiskBrowse::Protect(int32_t& first, int32_t& last) {
    Custom(165, first, last);
}

void DiskBrowse::UnProtect(int32_t& first, int32_t& last) {
    Custom(162, first, last);
}

void DiskBrowse::EraseSelect(int32_t& first, int32_t& last) {
    Custom(173, first, last);
}

void DiskBrowse::EraseDisk() {
    Custom(164);
}

void DiskBrowse::GetLogFile(uint32_t& firstTime, uint32_t& lastTime) {
    Custom(156, int32_t(firstTime), int32_t(lastTime));
}

void DiskBrowse::ShowDiskSearch(uint32_t& startTime, uint32_t& endTime) {
    m_control.Raise().GenericStringDataCommand(ContainerData::ShowSearch, "ShowSearch",
                                               int32_t(startTime), int32_t(endTime), 0);
}

// --- The activity grid editor ---

void DiskBrowse::OwnActGrid() {
    // Loaded over the container's window (a window of its own, not a child of it), so that
    // it stands above the container and the cells it holds.
    CWnd* container = m_hooks.containerWindow ? m_hooks.containerWindow() : nullptr;
    m_actGrid->SetOwner(container != nullptr && container->GetSafeHwnd() ? container : nullptr);
}

void DiskBrowse::OpenActiveZones(int32_t cameras) {
    if (cameras < 0 || cameras > 255) {
        win::ReportWarning("activity grid: " + std::to_string(cameras) + " cameras is no byte");
        return;
    }
    m_retired.clear();
    if (!m_actGrid) {
        m_actGrid = std::make_unique<frmActGrid>(static_cast<ActGridEvents&>(*this));
    }
    OwnActGrid();
    if (m_actGrid->Init(uint8_t(cameras))) {
        m_actGrid->Show();
    }
}

void DiskBrowse::OpenMotionSearchGrids() {
    m_retired.clear();
    if (!m_actGrid) {
        m_actGrid = std::make_unique<frmActGrid>(static_cast<ActGridEvents&>(*this));
    }
    const auto played = m_control.StoredProperty("PlayCamera").ToLong();
    uint8_t camera =
        played.ok() && played.value() >= 0 && played.value() <= 255 ? uint8_t(played.value()) : 0;
    OwnActGrid();
    m_actGrid->InitMotionSearchGridForTriplex(camera);
    m_actGrid->Show();
}

void DiskBrowse::SendDataBlk1(std::span<const uint8_t> bytes) {
    if (frmActGrid* editor = ActGridWindow()) {
        editor->ReceiveGridBytes(bytes);
    }
}

void DiskBrowse::ActCam(uint8_t& camera) {
    // Full_Screen_Mode as the container reads it, and the layout itself: a grid opened over a
    // multi-cell layout shows its camera alone, and the container hears of the change.
    if (!ShowsSingleViewAt(m_control, 1)) {
        PutFullScreenMode(m_control, 1);
        m_control.UnitLink().Requests().Set(RequestFlag::Quality121,
                                            {CurrentLink().fullScreenQualityCode, 0});
        m_control.Raise().GenericCommand(ContainerCommand::SingleViewChanging);
        m_control.Raise().GenericCommand(ContainerCommand::SingleViewShown);
    }
    // PlayCamera as the container puts it: the single view of this camera.
    if (m_hooks.playCamera) {
        m_hooks.playCamera(camera);
    }
    // The next field drawn comes to the editor as its grid's picture.
    m_control.Display().SetActivityGrid(this);
    m_control.Display().Layout().GridImageRequested = -1;
    m_control.Raise().GenericCommand(ContainerCommand::PlayPointChosen);
}

void DiskBrowse::ReqActData(uint8_t& camera) {
    ActCam(camera);
    m_control.Raise().GenericStringDataCommand(ContainerData::ActivityGridWanted, "Activity Grid",
                                               camera, 0, 0);
}

void DiskBrowse::ActDone() {
    frmActGrid* editor = m_actGrid.get();
    if (!editor) {
        return;
    }
    for (int i = 0; i < editor->GetMaxCam(); ++i) {
        clsActGrid* grid = nullptr;
        if (editor->GetCamActGrid(uint8_t(i), grid) == 1 && grid && grid->SaveAct) {
            std::vector<uint8_t> block(1 + clsActGrid::kBytes);
            block[0] = uint8_t(i);
            for (int b = 0; b < clsActGrid::kBytes; ++b) {
                block[size_t(1 + b)] = grid->ActGrid(b);
            }
            m_control.Raise().UpLoadDataBlk(1, block);
        }
    }
    editor->CloseEditor();
    DropActGrid();
}

void DiskBrowse::ActCancel() {
    if (m_actGrid) {
        m_actGrid->CloseEditor();
    }
    DropActGrid();
}

void DiskBrowse::DropActGrid() {
    if (m_actGrid) {
        m_retired.push_back(std::move(m_actGrid));
    }
    if (m_control.Display().ActivityGrid() == this) {
        m_control.Display().Layout().GridImageRequested = 0;
    }
}

void DiskBrowse::TakeGridPicture(vb::VbPictureBox& picture) {
    if (frmActGrid* editor = ActGridWindow()) {
        editor->TakePicture(picture);
    }
}

} // namespace mor::readerctl
