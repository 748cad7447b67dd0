/*
 * Lists what a search found, sorts it by any column and reports the row clicked. InitRDB or
 * Init60D has to run first, as each makes the columns for its own kind of row; AddItem or
 * Add60DItem then fills them. Every row is kept in m_rows and mirrored in the list control, and
 * sorting works on m_rows and refills the control. The last column has no width and holds the
 * row's key, from which ItemClick finds the record to pass to ItemClicked or ItemClicked60D.
 */
#include "readerctl/browse/frmFileSearchResults.h"

#include "platform/afx/DisplayInfo.h"
#include "platform/base/Format.h"
#include "platform/base/StableSort.h"
#include "platform/vb/VbListView.h"
#include "platform/vb/VbPrompts.h"
#include "readerctl/core/UserTexts.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace mor::readerctl {

namespace {

// Used as the width of the last visible column, so long texts have room. At least 640 pixels are
// taken, even if the system reports less.
int ScreenWidthTwips() {
    return vb::PixelsToTwips(std::max(GetSystemMetrics(SM_CXSCREEN), 640));
}

// Days from 1960-01-01 to a date.
int64_t DaysSince1960(int64_t year, int month, int day) {
    const std::optional<UnitTime> at = UnitTimeOfDate(year, month, day, 0, 0, 0);
    return at ? int64_t(*at) / 86'400 : 0;
}

std::string Upper(std::string text) {
    for (char& c : text) {
        // The cast matters for characters above 127: a negative char is not a valid argument for
        // toupper.
        c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace

// Reads month/day/year with an optional 12-hour time and gives seconds since the start of 1960.
// "1/2/1960 1:30:05 PM" is one day of 86400 plus 48605, so 135005. Other forms give no value, and
// such rows sort by their text.
std::optional<int64_t> ParseGeneralDate(const std::string& text) {
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    char half[3] = {};
    int used = 0;
    // %n stores how many characters the date took and isn't counted in the result, so 3 means a
    // full date. The time is read from that position on.
    if (std::sscanf(text.c_str(), "%d/%d/%d%n", &month, &day, &year, &used) != 3) {
        return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1960) {
        return std::nullopt;
    }
    int64_t seconds = 0;
    // A text that ends after the date means midnight.
    if (size_t(used) < text.size()) {
        if (std::sscanf(text.c_str() + used, " %d:%d:%d %2s", &hour, &minute, &second, half) != 4) {
            return std::nullopt;
        }
        const std::string marker = Upper(half);
        if (hour < 1 || hour > 12 || (marker != "AM" && marker != "PM")) {
            return std::nullopt;
        }
        // The remainder turns hour 12 into 0 before the PM half is added, so 12 AM is hour 0 and
        // 12 PM is hour 12.
        seconds = int64_t(hour % 12 + (marker == "PM" ? 12 : 0)) * 3'600 + minute * 60 + second;
    }
    return DaysSince1960(year, month, day) * 86'400 + seconds;
}

const vb::VbFormTemplate frmFileSearchResults::kTemplate{
    .name = "frmFileSearchResults",
    .captionText = 6138,
    .width = 9900,
    .height = 3960,
    .left = 60,
    .top = 345,
    .border = vb::VbBorderStyle::Sizable,
    .startUp = vb::VbStartUpPosition::WindowsDefault,
    .controls = {
        vb::VbListViewLine("ListView1", {75, 195, 9780, 2790}),
        vb::VbButtonLine("cmdSearch", {3623, 3330, 1290, 375}, 6129),
        vb::VbButtonLine("cmdDone", {4988, 3330, 1290, 375}, 6056),
        [] {
            // Built in a lambda because the button has to be changed after it is made: it starts
            // hidden.
            vb::VbControlLine clear = vb::VbButtonLine("cmdClear", {3743, 3720, 1050, 360}, 6061);
            clear.visible = false;
            return clear;
        }(),
    }};

frmFileSearchResults::frmFileSearchResults() : SearchForm(kTemplate) {
    textLookup = [](int number) { return GetResText(number); };
    onLoad = [this] {
        if (vb::VbListView* list = List()) {
            list->onItemClick = [this](int index) { ItemClick(index); };
            list->onColumnClick = [this](int column) { ClickColumn(column); };
        }
        if (LoadFormInfo) {
            // A copy is called, so the owner can replace the callback while it runs.
            auto load = LoadFormInfo;
            load(*this);
        }
    };
    onQueryUnload = [this](vb::VbUnloadMode) {
        // The owner gets its chance to save while the form still exists, before it is unloaded.
        if (SaveFormInfo) {
            auto save = SaveFormInfo;
            save(*this);
        }
        return false;
    };
    OnClick("cmdSearch", [this](int) {
        // m_parent tells which search opened this window, and the button goes back to that one.
        // With another name, or no callback set, it does nothing.
        if (m_parent == "RetailSearch" && ShowRetailSearchForm) {
            auto show = ShowRetailSearchForm;
            show();
        } else if (m_parent == "AdSearch" && ShowAdSearchForm) {
            auto show = ShowAdSearchForm;
            show();
        }
    });
    OnClick("cmdDone", [this](int) { Unload(); });
    OnClick("cmdClear", [this](int) { ClearList(); });
}

vb::VbListView* frmFileSearchResults::List() const {
    return ListView("ListView1");
}

// The column order must match the cells that AddItem writes, and the key column must stay last
// because ItemClick looks for it there.
void frmFileSearchResults::InitRDB() {
    m_raw = false;
    if (vb::VbListView* list = List()) {
        // Each search sets the window up again: its columns are made anew, never added twice.
        list->ClearColumns();
        list->AddColumn("#", 700);
        list->AddColumn(GetResText(TextId::Time), 2000);
        list->AddColumn(GetResText(TextId::Type), 600);
        list->AddColumn("Cam #", 700);
        list->AddColumn(GetResText(TextId::SerialText), ScreenWidthTwips());
        list->AddColumn("RecId", 0);
    }
    ClearList();
}

// The layout for Add60DItem, with two time columns. Their places, 1 and 2, must match the entries
// of times in each row, since ClickColumn uses one index for both.
void frmFileSearchResults::Init60D() {
    m_raw = true;
    if (vb::VbListView* list = List()) {
        // Each search sets the window up again: its columns are made anew, never added twice.
        list->ClearColumns();
        list->AddColumn("#", 700);
        list->AddColumn(GetResText(TextId::StartTime), 1800);
        list->AddColumn(GetResText(TextId::EndTime), 1800);
        list->AddColumn(GetResText(TextId::CamFlags), 1000);
        list->AddColumn(GetResText(TextId::Type), 600);
        list->AddColumn(GetResText(TextId::Text), ScreenWidthTwips());
        list->AddColumn("RecId", 0);
    }
    ClearList();
}

// Both are emptied together, because the rows in m_rows and in the control have to correspond.
void frmFileSearchResults::ClearList() {
    m_rows.clear();
    if (vb::VbListView* list = List()) {
        list->ClearItems();
    }
}

void frmFileSearchResults::AddRow(Row row) {
    vb::VbListView* list = List();
    if (!list) {
        return;
    }
    // Stored as a copy because the cells are still needed below. Without a list control the row
    // isn't stored at all.
    m_rows.push_back(row);
    vb::VbValue<int> index = list->AddItem(row.cells[0]);
    if (!index.ok()) {
        return;
    }
    for (size_t col = 1; col < row.cells.size(); ++col) {
        list->SetItemText(index.value, int(col), row.cells[col]);
    }
}

void frmFileSearchResults::AddItem(const std::string& timeText, int32_t camera,
                                   const std::string& typeText, const std::string& serialText,
                                   int32_t recId) {
    Row row;
    // The row number starts at 000000 and is padded with zeros, so sorting it as text gives
    // numeric order up to 999999. Cameras count from 0 and are shown from 1; the addition is made
    // in 64 bits so that the largest number can't overflow. The key has no space after "Rec", as
    // in "Rec57".
    row.cells = {Format("%06d", int(m_rows.size())),  timeText,   typeText,
                 std::to_string(int64_t(camera) + 1), serialText, "Rec" + std::to_string(recId)};
    // times runs parallel to the columns: none for the row number, then the time.
    row.times = {std::nullopt, ParseGeneralDate(timeText)};
    AddRow(std::move(row));
}

void frmFileSearchResults::Add60DItem(UnitTime startTime, UnitTime endTime, int32_t block,
                                      uint8_t field, uint8_t camera, const std::string& text,
                                      const std::string& typeText, const std::string& cameraText) {
    Row row;
    // The key here has four words, such as "Rec 1200 3 5" for block, field and camera. The spaces
    // are what lets ItemClick tell it from the other layout's key.
    row.cells = {Format("%06d", int(m_rows.size())),
                 UnitTimeText(startTime),
                 UnitTimeText(endTime),
                 cameraText,
                 typeText,
                 text,
                 "Rec " + std::to_string(block) + " " + std::to_string(field) + " " +
                     std::to_string(camera)};
    row.times = {std::nullopt, int64_t(startTime), int64_t(endTime)};
    AddRow(std::move(row));
}

void frmFileSearchResults::Failure(const std::string& what, const std::string& description) {
    vb::MsgBox(what + description, 0, "");
}

// Acts as if the first row had been clicked. An empty list is passed over quietly, where ItemClick
// would show a message.
void frmFileSearchResults::SelectFirstItem() {
    vb::VbListView* list = List();
    if (list && list->ItemCount() > 0) {
        list->SelectItem(0);
        ItemClick(0);
    }
}

void frmFileSearchResults::ClickRow(int index) {
    if (vb::VbListView* list = List()) {
        list->ClickItem(index);
    }
}

// Tells the two kinds of key apart by their words: "Rec57" reports record 57, and "Rec 1200 3 5"
// reports block 1200, field 3 and camera 5. Numbers that can't be read throw and end in a message,
// as does an exception from the callback, which runs inside the same try.
void frmFileSearchResults::ItemClick(int index) {
    vb::VbListView* list = List();
    if (!list || index < 0 || index >= list->ItemCount()) {
        Failure("filesearch click err", "no row is selected");
        return;
    }
    const std::string key = list->ItemText(index, list->ColumnCount() - 1);
    std::istringstream parts(key);
    std::vector<std::string> words;
    for (std::string word; parts >> word;) {
        words.push_back(word);
    }
    try {
        if (words.size() == 1 && key.size() > 3 && key.compare(0, 3, "Rec") == 0) {
            const int32_t recId = std::stoi(key.substr(3));
            if (ItemClicked) {
                auto clicked = ItemClicked;
                clicked(recId);
            }
            return;
        }
        if (words.size() >= 4 && words[0] == "Rec") {
            const long block = std::stol(words[1]);
            const int field = std::stoi(words[2]);
            const int camera = std::stoi(words[3]);
            // Tested before narrowing to 8 bits, where 256 would turn into 0 and name another
            // camera.
            if (field < 0 || field > 255 || camera < 0 || camera > 255) {
                throw std::out_of_range("a field or camera outside 0-255");
            }
            if (ItemClicked60D) {
                auto clicked = ItemClicked60D;
                clicked(int32_t(block), uint8_t(field), uint8_t(camera));
            }
            return;
        }
        Failure("filesearch click err", "the row's key \"" + key + "\" is of no known form");
    } catch (const std::exception& e) {
        Failure("filesearch click err", e.what());
    }
}

// The direction flips with each click, also when the column is a different one from last time.
void frmFileSearchResults::ClickColumn(int column) {
    vb::VbListView* list = List();
    if (!list || column < 0 || column >= list->ColumnCount()) {
        return;
    }
    m_sortKey = column;
    m_descending = !m_descending;
    // Times sort by the moment they name, every other column by its text.
    auto less = [column](const Row& a, const Row& b) {
        const size_t c = size_t(column);
        // Columns beyond the end of times have no moment and fall through to the text comparison,
        // which ignores case.
        const std::optional<int64_t> ta = c < a.times.size() ? a.times[c] : std::nullopt;
        const std::optional<int64_t> tb = c < b.times.size() ? b.times[c] : std::nullopt;
        if (ta && tb) {
            return *ta < *tb;
        }
        const std::string sa = c < a.cells.size() ? Upper(a.cells[c]) : std::string();
        const std::string sb = c < b.cells.size() ? Upper(b.cells[c]) : std::string();
        return sa < sb;
    };
    if (m_descending) {
        // Descending order swaps the arguments instead of reversing the result, so rows that
        // compare equal keep their order in both directions.
        mor::StableSort(m_rows, [&](const Row& a, const Row& b) { return less(b, a); });
    } else {
        mor::StableSort(m_rows, less);
    }
    Refill();
}

void frmFileSearchResults::Refill() {
    vb::VbListView* list = List();
    if (!list) {
        return;
    }
    // The rows are moved out first because ClearList empties m_rows and AddRow fills it again;
    // looping over m_rows itself would lose them. The numbers in the first column travel with
    // their rows and aren't given anew.
    std::vector<Row> rows = std::move(m_rows);
    ClearList();
    for (Row& row : rows) {
        AddRow(std::move(row));
    }
}

void frmFileSearchResults::OnSize(UINT nType, int cx, int cy) {
    SearchForm::OnSize(nType, cx, cy);
    Arrange();
}

// Keeps the two buttons centred in a strip at the bottom and gives the list the rest. The strip is
// 2715 twips wide: two buttons of 1290, a gap of 75 and a margin of 30 on each side.
void frmFileSearchResults::Arrange() {
    if (!GetSafeHwnd() || IsIconic()) {
        return;
    }
    CRect window;
    GetWindowRect(&window);
    CRect client;
    GetClientRect(&client);
    const int frameWidth = vb::TwipsToPixels(2715);
    const int frameHeight = vb::TwipsToPixels(585);
    // The smallest window is twice the strip's width and four times its height. A maximised window
    // is left at its size.
    if (!IsZoomed() && (window.Width() < 2 * frameWidth || window.Height() < 4 * frameHeight)) {
        // Resizing sends a size message, so Arrange runs again inside this call; the window is
        // then large enough and it doesn't resize further. The client area has changed by the
        // return and must be read again.
        SetWindowPos(nullptr, 0, 0, std::max(window.Width(), 2 * frameWidth),
                     std::max(window.Height(), 4 * frameHeight), SWP_NOMOVE | SWP_NOZORDER);
        GetClientRect(&client);
    }
    const int left = (client.Width() - frameWidth) / 2;
    const int top = client.Height() - frameHeight;
    if (CWnd* search = Control("cmdSearch")) {
        search->MoveWindow(left + vb::TwipsToPixels(30), top + vb::TwipsToPixels(105),
                           vb::TwipsToPixels(1290), vb::TwipsToPixels(375));
    }
    if (CWnd* done = Control("cmdDone")) {
        done->MoveWindow(left + vb::TwipsToPixels(1395), top + vb::TwipsToPixels(105),
                         vb::TwipsToPixels(1290), vb::TwipsToPixels(375));
    }
    if (CWnd* list = Control("ListView1")) {
        // In a very low window the strip would start above the client area, so the list's height
        // is held at 0 or more.
        list->MoveWindow(0, 0, client.Width(), std::max(0, top));
    }
}

} // namespace mor::readerctl
