/*
 * Fills a check-box list with the stills of a recording and answers which ticked still comes next,
 * plays, prints or previews. AddText builds each row under a key that carries the record ID, and
 * RecIdAt turns a row back into that ID for the rest of the code. The four GetNext and GetPrevious
 * walks share one 1-based position, m_currentIndex, and all search through FindChecked. Work
 * outside the window goes to the owner through the std::function members. The columns and menus
 * come into being in onLoad, so the form has to be loaded before rows are added.
 */
#include "readerctl/browse/frmImageLog.h"

#include "platform/vb/VbCommonDialog.h"
#include "platform/vb/VbListView.h"
#include "platform/vb/VbMenu.h"
#include "platform/vb/VbPrompts.h"
#include "platform/vb/VbToolbar.h"
#include "readerctl/core/UnitTimeText.h"
#include "readerctl/core/UserTexts.h"

#include <cstdio>

namespace mor::readerctl {

namespace {

// Column numbers follow the AddColumn order in onLoad: 0 is the blank check-box column, 2 the
// description. Moving a column there means changing these too.
constexpr int kTimeColumn = 1;
constexpr int kCameraColumn = 3;
// The menu bar along the top; the list and the buttons stand below it.
constexpr int kMenuBarHeightTwips = 300;

// Sort texts that order as numbers: the time by its seconds, the camera by its number.
std::string Padded(uint64_t value, int digits) {
    // Texts compare character by character, so "10" would sort before "9"; padded to three digits,
    // "009" comes before "010". The buffer holds the longest 64-bit number, 20 digits and the
    // terminator.
    char text[24];
    std::snprintf(text, sizeof text, "%0*llu", digits, static_cast<unsigned long long>(value));
    return text;
}

vb::VbControlLine CheckedList() {
    vb::VbControlLine list =
        vb::VbListViewLine("ListView1", {60, kMenuBarHeightTwips + 60, 5175, 4800});
    list.style = vb::kListViewCheckBoxes | vb::kListViewMultiSelect;
    return list;
}

} // namespace

const vb::VbFormTemplate frmImageLog::kTemplate{
    .name = "frmImageLog",
    .captionText = 6188,
    .width = 5385,
    .height = kMenuBarHeightTwips + 5460,
    .left = 60,
    .top = 345,
    .border = vb::VbBorderStyle::FixedSingle,
    .startUp = vb::VbStartUpPosition::WindowsDefault,
    .controls = {
        vb::VbToolbarLine("mnuBar", {0, 0, 5385, kMenuBarHeightTwips}),
        CheckedList(),
        vb::VbButtonLine("cmdSelectAll", {60, kMenuBarHeightTwips + 4980, 1215, 375}, 6194),
        vb::VbButtonLine("cmdClear", {1380, kMenuBarHeightTwips + 4980, 1215, 375}, 6061),
        vb::VbButtonLine("cmdRefresh", {2700, kMenuBarHeightTwips + 4980, 1215, 375}, 6126),
        vb::VbButtonLine("cmdDone", {4020, kMenuBarHeightTwips + 4980, 1215, 375}, 6056),
    }};

frmImageLog::frmImageLog() : SearchForm(kTemplate) {
    textLookup = [](int number) { return GetResText(number); };
    onLoad = [this] {
        BuildMenus();
        if (vb::VbListView* list = List()) {
            list->AddColumn(" ", vb::PixelsToTwips(20));
            list->AddColumn(GetResText(TextId::Time), vb::PixelsToTwips(150));
            list->AddColumn("Desc", vb::PixelsToTwips(140));
            list->AddColumn("#", vb::PixelsToTwips(20));
            list->onItemClick = [this](int index) { ClickRow(index); };
            // A ticked row is selected, an unticked one no longer.
            list->onItemCheck = [this](int index) {
                if (vb::VbListView* l = List()) {
                    // Keeps the selection in step when the operator uses the check box itself;
                    // ClickRow sets both on its own.
                    l->SetItemSelected(index, l->Checked(index));
                }
            };
            list->onColumnClick = [this](int column) { ClickColumn(column); };
        }
        m_pendingRecId = -1;
        if (LoadFormInfo) {
            // The copy keeps the callable alive should the handler replace or clear LoadFormInfo
            // while it runs. The other events are raised the same way.
            auto load = LoadFormInfo;
            load(*this);
        }
    };
    // True stops the unload, so the rows and ticks outlive the close box. Any other unload mode
    // first lets the owner save the form's settings, then goes through. Both paths take the Page
    // Layout window down.
    onQueryUnload = [this](vb::VbUnloadMode mode) {
        if (mode == vb::VbUnloadMode::FormControlMenu) {
            // The close box hides the window as Done does; its ticks stay.
            UnloadPageLayout();
            RaiseDone();
            return true;
        }
        if (SaveFormInfo) {
            auto save = SaveFormInfo;
            save(*this);
        }
        UnloadPageLayout();
        return false;
    };
    OnClick("cmdSelectAll", [this](int) {
        vb::VbListView* list = List();
        for (int i = 0; list && i < list->ItemCount(); ++i) {
            list->SetChecked(i, true);
        }
    });
    OnClick("cmdClear", [this](int) {
        vb::VbListView* list = List();
        for (int i = 0; list && i < list->ItemCount(); ++i) {
            list->SetChecked(i, false);
        }
        if (list) {
            list->ClearSelection();
        }
        // Forgets a clicked record that has not been played, so nothing stays pending once the
        // ticks are gone.
        m_pendingRecId = -1;
    });
    OnClick("cmdRefresh", [this](int) {
        if (vb::VbListView* list = List()) {
            // Sorting goes off before the rows do, so the refilled list stands in the order
            // AddText brings the rows until a column header is clicked again.
            list->SetSorted(false);
            list->ClearItems();
        }
        // The rows come back through the owner's handler; with none set, the list stays empty
        // after this click.
        if (Refresh) {
            auto refresh = Refresh;
            refresh();
        }
    });
    OnClick("cmdDone", [this](int) {
        UnloadPageLayout();
        RaiseDone();
    });
}

void frmImageLog::BuildMenus() {
    vb::VbToolbar* menus = Toolbar("mnuBar");
    if (menus == nullptr) {
        return;
    }
    // Items are added on the first load alone, as a second pass would double them. The captions
    // below are set on every call.
    if (menus->ButtonCount() == 0) {
        menus->AddButton("mnuFile", {}, {}, vb::VbButtonStyle::Menu);
        vb::VbMenuItem& file = *menus->ButtonMenu("mnuFile");
        file.Add("mnuPrint", {}).onClick = [this] { Print(); };
        file.Add("mnuPageLayout", {}).onClick = [this] { PageLayout(); };
        file.Add("mnuPrintSetup", {}).onClick = [this] { PrintSetup(); };
        file.Add("mnuPrintPreview", {}).onClick = [this] { PrintPreview(); };
        file.AddSeparator("mnuSeparator").visible = false;
        // Kept hidden; choosing it does nothing.
        file.Add("mnuGetVersion", {}).visible = false;
    }
    menus->SetCaption("mnuFile", GetResText(TextId::File));
    vb::VbMenuItem& file = *menus->ButtonMenu("mnuFile");
    const std::pair<const char*, std::string> captions[] = {
        {"mnuPrint", GetResText(TextId::Print)},
        {"mnuPageLayout", GetResText(TextId::PageLayout) + "..."},
        {"mnuPrintSetup", GetResText(TextId::PrintSetup)},
        {"mnuPrintPreview", GetResText(TextId::PrintPreview)},
        {"mnuGetVersion", GetResText(TextId::GetVersion)},
    };
    for (const auto& [name, text] : captions) {
        if (vb::VbMenuItem* item = file.Find(name)) {
            item->caption = text;
        }
    }
}

void frmImageLog::PageLayout() {
    CRect mine;
    GetWindowRect(&mine);
    // The flag and the position must be handed over before Show, because the Page Layout window
    // reads both while it loads. GetWindowRect gives pixels, SetParentInfo takes twips.
    m_pageLayout.SetPageLayoutFlag(m_pageLayoutFlag);
    m_pageLayout.SetParentInfo(vb::PixelsToTwips(mine.left), vb::PixelsToTwips(mine.top));
    m_pageLayout.Show();
}

void frmImageLog::PrintSetup() {
    vb::VbCommonDialog dialog(this);
    dialog.Flags = vb::VbCommonDialog::cdlPDPrintSetup;
    // The printer chosen is the system's; nothing here depends on the answer.
    (void)dialog.ShowPrinter();
}

void frmImageLog::UnloadPageLayout() {
    m_pageLayout.Unload();
}

vb::VbListView* frmImageLog::List() const {
    return ListView("ListView1");
}

void frmImageLog::RaiseDone() {
    if (Done) {
        auto done = Done;
        done();
    }
}

// Loads first, so that the columns, menus and click handlers exist by the time the window appears.
void frmImageLog::Show() {
    if (!Loaded()) {
        Load();
    }
    VbForm::Show();
}

// Skips the three letters of the key: "Rec42" gives 42. A key with nothing after them, or one
// std::stol rejects, gives -1. The list is not tested for null here, so callers check it and the
// index first.
int32_t frmImageLog::RecIdAt(int index) const {
    const std::string key = List()->ItemKey(index);
    if (key.size() <= 3) {
        return -1;
    }
    try {
        return int32_t(std::stol(key.substr(3)));
    } catch (...) {
        return -1;
    }
}

// Compares with the shown text, which counts from 1: camera 0 matches a row that reads "1". Needs
// an existing list, as RecIdAt does.
bool frmImageLog::ShowsCamera(int index, int32_t camera) const {
    return List()->ItemText(index, kCameraColumn) == std::to_string(camera + 1);
}

void frmImageLog::AddText(const std::string& description, uint32_t unitTime, uint8_t camera,
                          int32_t recId) {
    vb::VbListView* list = List();
    // A still without a description gets no row.
    if (description.empty() || list == nullptr) {
        return;
    }
    const auto added = list->AddItem("", "Rec" + std::to_string(recId));
    if (!added.ok()) {
        return;
    }
    const int index = added.value;
    list->SetItemText(index, kTimeColumn, GeneralDateText(unitTime));
    list->SetItemText(index, 2, description);
    list->SetItemText(index, kCameraColumn, std::to_string(camera + 1));
    // Ten digits hold the largest 32-bit time, 4294967295, and three hold the highest camera
    // number, 256. The sort texts leave the shown texts as they are.
    list->SetItemSortText(index, kTimeColumn, Padded(unitTime, 10));
    list->SetItemSortText(index, kCameraColumn, Padded(camera + 1u, 3));
}

void frmImageLog::SetMarker(int32_t recId) {
    vb::VbListView* list = List();
    if (list == nullptr) {
        return;
    }
    const int index = list->IndexOfKey("Rec" + std::to_string(recId));
    if (index >= 0) {
        // The image shown is the one row selected; the ticks stay.
        list->ClearSelection();
        list->SelectItem(index);
    }
}

int32_t frmImageLog::GetSel() {
    // Counted from the rows, so it never drifts from what is ticked.
    return int32_t(CheckedIds().size());
}

// Both ends of the range are included, and positions outside 1 to the row count are passed over,
// so a caller may start at 0. With rows 2 and 5 ticked, a walk up from 3 to 5 tries 3, 4 and 5 and
// returns 5. The list itself counts from 0, hence position - 1.
int frmImageLog::FindChecked(Walk walk, int from, int to, int32_t wanted) const {
    vb::VbListView* list = List();
    const int n = list ? list->ItemCount() : 0;
    const int step = walk == Walk::Down ? -1 : 1;
    // A range that runs against the walk holds no row.
    if ((walk == Walk::Up && from > to) || (walk == Walk::Down && from < to)) {
        return 0;
    }
    // Ends by meeting `to` exactly; the test above guarantees that the steps lead towards it.
    for (int position = from; position != to + step; position += step) {
        if (position < 1 || position > n) {
            continue;
        }
        if (list->Checked(position - 1) && (wanted < 0 || ShowsCamera(position - 1, wanted))) {
            return position;
        }
    }
    return 0;
}

// Steps past the last position, searches to the end, then wraps to the top. With five rows, 2 and
// 4 ticked and the position at 4, row 5 fails and the second search finds row 2. A single ticked
// row comes back each time. -1 means nothing is ticked.
int32_t frmImageLog::GetNextSelRecID() {
    if (List() == nullptr) {
        return -1;
    }
    const int n = List()->ItemCount();
    ++m_currentIndex;
    int found = m_currentIndex <= n ? FindChecked(Walk::Up, m_currentIndex, n, -1) : 0;
    // At 0 or 1 the first search has already covered the whole list, so there is nothing to wrap
    // to.
    if (found == 0 && m_currentIndex != 0 && m_currentIndex != 1) {
        found = FindChecked(Walk::Up, 1, std::min(m_currentIndex - 1, n), -1);
    }
    if (found == 0) {
        return -1;
    }
    m_currentIndex = found;
    return RecIdAt(found - 1);
}

// Mirror of GetNextSelRecID: from position 2 with rows 2 and 4 of five ticked, row 1 fails and the
// search from the bottom finds row 4. From the starting position 0 it goes straight to the last
// ticked row.
int32_t frmImageLog::GetPreviousSelRecID() {
    if (List() == nullptr) {
        return -1;
    }
    const int n = List()->ItemCount();
    --m_currentIndex;
    int found =
        m_currentIndex > 0 ? FindChecked(Walk::Down, std::min(m_currentIndex, n), 1, -1) : 0;
    if (found == 0) {
        found = FindChecked(Walk::Down, n, std::max(m_currentIndex + 1, 1), -1);
    }
    if (found == 0) {
        return -1;
    }
    m_currentIndex = found;
    return RecIdAt(found - 1);
}

// Walks one camera's ticked rows. Finding none returns 0, not the -1 of GetNextSelRecID, and puts
// the position back to 0 so the next call begins at the top; -1 is kept for a missing list.
int32_t frmImageLog::GetNextSelRecIDByCam(int32_t camera) {
    if (List() == nullptr) {
        return -1;
    }
    const int n = List()->ItemCount();
    m_currentIndex = m_currentIndex < 0 ? 1 : m_currentIndex + 1;
    int found = FindChecked(Walk::Up, m_currentIndex, n, camera);
    if (found == 0) {
        found = FindChecked(Walk::Up, 1, std::min(m_currentIndex - 1, n), camera);
    }
    if (found == 0) {
        m_currentIndex = 0;
        return 0;
    }
    m_currentIndex = found;
    return RecIdAt(found - 1);
}

int32_t frmImageLog::GetPreviousSelRecIDByCam(int32_t camera) {
    if (List() == nullptr) {
        return -1;
    }
    const int n = List()->ItemCount();
    // Position 0 means no row yet, so the walk begins at the bottom row. A fruitless search
    // returns 0 and leaves the position at the last row.
    m_currentIndex = m_currentIndex == 0 ? n : m_currentIndex - 1;
    int found =
        m_currentIndex > 0 ? FindChecked(Walk::Down, std::min(m_currentIndex, n), 1, camera) : 0;
    if (found == 0) {
        found = FindChecked(Walk::Down, n, std::max(m_currentIndex + 1, 1), camera);
    }
    if (found == 0) {
        m_currentIndex = n;
        return 0;
    }
    m_currentIndex = found;
    return RecIdAt(found - 1);
}

bool frmImageLog::IsChecked(int32_t recId) const {
    vb::VbListView* list = List();
    for (int i = 0; list && i < list->ItemCount(); ++i) {
        if (RecIdAt(i) == recId && list->Checked(i)) {
            return true;
        }
    }
    return false;
}

int16_t frmImageLog::IsCameraSelected(int32_t camera) const {
    vb::VbListView* list = List();
    for (int i = 0; list && i < list->ItemCount(); ++i) {
        if (list->Checked(i) && ShowsCamera(i, camera)) {
            return 1;
        }
    }
    return 0;
}

// Keeps the badge ID alone, which Print and PrintPreview pass on with the records.
void frmImageLog::SetDisplayInfo(int32_t, int32_t, int32_t, const std::string& badgeId) {
    m_badgeId = badgeId;
}

void frmImageLog::ClickRow(int index) {
    vb::VbListView* list = List();
    if (list == nullptr || index < 0 || index >= list->ItemCount()) {
        return;
    }
    m_pendingRecId = RecIdAt(index);
    // A click ticks an unticked row and never unticks one.
    list->SetChecked(index, true);
    list->SelectItem(index);
    // The mouse released over the list plays the clicked still.
    if (m_pendingRecId != -1 && PlayImage) {
        // The pending ID is cleared before the call, so a handler that clicks another row starts
        // from a clean state.
        const int32_t recId = m_pendingRecId;
        m_pendingRecId = -1;
        auto play = PlayImage;
        play(recId);
    }
}

void frmImageLog::ClickCheck(int index) {
    if (vb::VbListView* list = List()) {
        list->ClickCheck(index);
    }
}

// A second click on the same header sorts ascending again. The walks hold a position, not a
// record, so after a sort they go on from the same place in the new order.
void frmImageLog::ClickColumn(int column) {
    vb::VbListView* list = List();
    if (list == nullptr) {
        return;
    }
    list->SetSortKey(column);
    list->SetSortOrder(vb::VbSortOrder::Ascending);
    list->SetSorted(true);
}

// IDs come in the list's present order, which is therefore the order handed to the printer.
std::vector<int32_t> frmImageLog::CheckedIds() const {
    std::vector<int32_t> ids;
    vb::VbListView* list = List();
    for (int i = 0; list && i < list->ItemCount(); ++i) {
        if (list->Checked(i)) {
            ids.push_back(RecIdAt(i));
        }
    }
    return ids;
}

void frmImageLog::Print() {
    const std::vector<int32_t> ids = CheckedIds();
    if (ids.empty() || !PrintPicture) {
        vb::MsgBox(GetResText(TextId::UnableToPrint), vb::vbOKOnly, "");
        return;
    }
    auto print = PrintPicture;
    print(ids, m_badgeId, false);
}

void frmImageLog::PrintPreview() {
    const std::vector<int32_t> ids = CheckedIds();
    // Exactly 150 ticked stills still pass; 151 are refused. Print has no such limit.
    if (int32_t(ids.size()) > kMaxPreviewImages) {
        vb::MsgBox(GetResText(TextId::PreviewLimit150), vb::vbOKOnly, GetResText(TextId::Error));
        return;
    }
    if (ids.empty()) {
        vb::MsgBox(GetResText(TextId::SelectImagesToPreview), vb::vbOKOnly,
                   GetResText(TextId::Error));
        return;
    }
    if (!PrintPicture) {
        vb::MsgBox(GetResText(TextId::UnableToPrint), vb::vbOKOnly, "");
        return;
    }
    auto print = PrintPicture;
    print(ids, m_badgeId, true);
}

} // namespace mor::readerctl
