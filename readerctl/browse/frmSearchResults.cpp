/*
 * Pages through the search results held in the shared tables and plays the chosen one.
 * ResultsAvailable is the end of the page on screen, shared with the rest of the control; Next and
 * Previous move it and UpdateGrid fills the grid from the ten entries before it. Filling also
 * selects the first row and plays it, so paging moves the playback too. PlaySelectedResult works
 * back from the grid row to the table entry with the same page arithmetic, so the two must change
 * together. The owner connects through the event functions, which may be left empty.
 */
#include "readerctl/browse/frmSearchResults.h"

#include "platform/vb/VbFlexGrid.h"
#include "platform/vb/VbPrompts.h"
#include "readerctl/browse/ContainerSearch.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UserTexts.h"

#include <algorithm>
#include <string>

namespace mor::readerctl {

namespace {

constexpr int kPage = 10;
// The number of stored results at which Next stops asking the unit for more, and the upper bound
// for the entries UpdateGrid reads.
constexpr int kHeld = 100;

} // namespace

const vb::VbFormTemplate frmSearchResults::kTemplate{
    .name = "frmSearchResults",
    .captionText = 6289,
    .width = 6780,
    .height = 3660,
    .left = 45,
    .top = 330,
    .border = vb::VbBorderStyle::FixedSingle,
    .controlBox = true,
    .minButton = true,
    .maxButton = false,
    .startUp = vb::VbStartUpPosition::Manual,
    .controls = {
        vb::VbFlexGridLine("Grid", {60, 60, 6645, 2985}),
        vb::VbButtonLine("cmdNext", {90, 3180, 1290, 375}, 6291),
        vb::VbButtonLine("cmdPrevious", {1515, 3180, 1290, 375}, 6292),
        vb::VbButtonLine("Command1", {5400, 3180, 1290, 375}, 6056),
    }};

frmSearchResults::frmSearchResults() : SearchForm(kTemplate) {
    textLookup = [](int number) { return GetResText(number); };
    onLoad = [this] {
        // Set at each load, so the first fill of the new grid sizes its columns again.
        m_firstFill = true;
        if (vb::VbFlexGrid* grid = Grid()) {
            grid->SetCols(5);
            grid->onClick = [this] { PlaySelectedResult(); };
            grid->onKeyPress = [this](int key) {
                if (key == 13) {
                    PlaySelectedResult();
                }
            };
        }
        Raise(LoadFormInfo, *this);
    };
    // Raised while the window still exists, so the handler can read its place and size; returning
    // false lets the close go on.
    onQueryUnload = [this](vb::VbUnloadMode) {
        Raise(SaveFormInfo, *this);
        return false;
    };
    OnClick("cmdNext", [this](int) { Next(); });
    OnClick("cmdPrevious", [this](int) { Previous(); });
    OnClick("Command1", [this](int) { Unload(); });
}

vb::VbFlexGrid* frmSearchResults::Grid() const {
    return FlexGrid("Grid");
}

void frmSearchResults::NoEvents(unsigned icon) {
    vb::MsgBox(GetResText(TextId::NoEventsDisplay), icon, GetResText(TextId::Message));
}

void frmSearchResults::ClearTheGrid() {
    vb::VbFlexGrid* grid = Grid();
    if (!grid) {
        return;
    }
    grid->Clear();
    grid->SetRows(1);
    grid->SetRow(0);
    grid->SetCol(0);
    const int headers[] = {6141, 6137, 6136, 6048, 6142};
    for (int col = 0; col < 5; ++col) {
        grid->SetTextMatrix(0, col, GetResText(headers[col]));
    }
}

void frmSearchResults::UpdateGrid() {
    vb::VbFlexGrid* grid = Grid();
    if (!grid) {
        return;
    }
    const SharedTables& tables = Tables();
    grid->Clear();
    // The highlight is off while rows are rebuilt. It comes back before the test for an empty
    // page, so both ways out leave it on.
    grid->SetHighLight(vb::VbFlexHighlight::Never);
    grid->SetRows(1);
    grid->SetRow(0);
    grid->SetCol(0);
    const int headers[] = {6141, 6137, 6288, 6048, 6142};
    for (int col = 0; col < 5; ++col) {
        grid->SetTextMatrix(0, col, GetResText(headers[col]));
        grid->SetColAlignment(col, vb::VbFlexAlignment::Left);
    }
    const int shown = std::clamp<int>(tables.ResultsAvailable, 0, kHeld);
    // A page is the ten entries before the shown count: 30 gives entries 20 to 29, and 7 gives 0
    // to 6. Entries whose InUse is not -1 get no row.
    for (int i = std::max(0, shown - kPage); i < shown; ++i) {
        const SearchResult& entry = tables.SearchResultTable[size_t(i)];
        if (entry.InUse != -1) {
            continue;
        }
        const std::string cells[] = {
            "[" + std::to_string(i) + "] " + UnitTimeText(entry.BeginTime),
            UnitTimeText(entry.EndTime),
            BuildCameraMapString32(uint16_t(entry.CameraMask16), uint16_t(entry.CameraMask32)),
            ResultTypeName(entry.EventType), entry.Text};
        const int row = grid->Rows();
        grid->SetRows(row + 1);
        for (int col = 0; col < 5; ++col) {
            grid->SetTextMatrix(row, col, cells[col]);
        }
    }
    grid->SetHighLight(vb::VbFlexHighlight::Always);
    if (grid->Rows() < 2) {
        NoEvents(vb::vbExclamation);
        return;
    }
    grid->SetRow(1);
    grid->SetCol(0);
    grid->SetColSel(4);
    grid->allowUserResizing = true;
    if (m_firstFill) {
        // Sample texts stand for the widest expected content of each column. They are applied at
        // the first fill only, so widths the operator drags later survive paging.
        const std::string widths[] = {"05/08/2000 12:00:04 AM", "05/08/2000 12:00:04 AM", "  9999",
                                      "Motion", std::string(520, 'M')};
        for (int col = 0; col < 5; ++col) {
            grid->SetColWidth(col, TextWidth(widths[col]));
        }
        m_firstFill = false;
    }
    PlaySelectedResult();
}

void frmSearchResults::PlaySelectedResult() {
    vb::VbFlexGrid* grid = Grid();
    if (!grid) {
        return;
    }
    const int shown = Tables().ResultsAvailable;
    // Undoes the paging: with 30 shown, row 1 is entry 20 and row 3 is entry 22. Up to ten shown,
    // the page starts at entry 0.
    const int index = grid->Row() - 1 + (shown <= kPage ? 0 : shown - kPage);
    if (index < 0 || index >= kSearchResultEntries) {
        return;
    }
    const SearchResult& entry = Tables().SearchResultTable[size_t(index)];
    if (entry.InUse != -1) {
        // A row past the results stored plays nothing.
        return;
    }
    // The returned text is dropped; the call is made for the camera map it leaves behind, which
    // FirstCameraInCameraMap then reads. UpdateGrid built that map for each row in turn, so it has
    // to be rebuilt for the chosen one.
    BuildCameraMapString32(uint16_t(entry.CameraMask16), uint16_t(entry.CameraMask32));
    Raise(PositionPlayPointer, entry.ResultBlock, int32_t(entry.ResultField), int32_t(0),
          FirstCameraInCameraMap());
}

void frmSearchResults::ClickRow(int row) {
    vb::VbFlexGrid* grid = Grid();
    if (grid && grid->SetRow(row)) {
        PlaySelectedResult();
    }
}

void frmSearchResults::Next() {
    SharedTables& tables = Tables();
    // With 35 stored, going from 20 to 30 shows entries 20 to 29. The next step gives 40: if no
    // more can come, the count falls back to 35 and entries 25 to 34 appear, overlapping the page
    // before. Otherwise more are requested, the count stays at 40 and the grid is left as it is.
    tables.ResultsAvailable = int16_t(tables.ResultsAvailable + kPage);
    if (tables.ResultCount >= tables.ResultsAvailable) {
        UpdateGrid();
    } else if (tables.ResultCount >= kHeld || tables.NoMoreResults != 0) {
        tables.ResultsAvailable = tables.ResultCount;
        UpdateGrid();
    } else {
        Raise(RequestNextResults);
    }
}

void frmSearchResults::Previous() {
    SharedTables& tables = Tables();
    // The count does not fall below one page: from 35 it goes to 25, 15 and then 10, where it
    // stays and the first page is played again.
    tables.ResultsAvailable = int16_t(std::max(kPage, tables.ResultsAvailable - kPage));
    UpdateGrid();
}

} // namespace mor::readerctl
