/*
 * Lets the operator pick, and in edit mode change, the entries of an address book held by a
 * clsRegistryDataEntry store. InitializeFormVariables must come first: it loads the form, takes
 * the store and fills the list. From then on a line's index in the list box, its index in List2 to
 * List4 and its index in the store must agree, so handlers change them together or refill them
 * from the store. The result goes back through the store's ReturnValue, IntegerReturnValue and
 * ActiveIndex. Button clicks arrive in OnCommand, which finds the handler by control name.
 */
#include "readerctl/unitlink/frmListEditSelect.h"

#include "platform/afx/Button.h"
#include "platform/afx/FileDialog.h"
#include "platform/vb/VbPrompts.h"
#include "platform/win/WinPath.h"
#include "readerctl/unitlink/clsRegistryDataEntry.h"

#include <algorithm>

namespace mor::readerctl {

namespace {

// OnCommand knows the list box by this id; the list is created in onLoad and is not part of the
// template.
constexpr UINT kList1Id = 0x6F00;
// The strip the File menu takes in edit mode, and the column of the editing buttons.
constexpr int kMenuStrip = 300;
constexpr int kButtonColumn = 900;
// These measures are in twips and become pixels only in Pixels.
constexpr int kListLeft = 120;
constexpr int kListTop = 120;
constexpr int kListWidth = 5460;
constexpr int kListHeight = 2340;
constexpr int kBottomRow = 2580;

vb::VbControlLine ButtonLine(const char* name, vb::VbTwipsRect rect, const char* caption,
                             bool visible = true) {
    return vb::VbControlLine{.kind = vb::VbControlKind::CommandButton,
                             .name = name,
                             .rect = rect,
                             .caption = caption,
                             .visible = visible};
}

// Gives exactly width characters: longer text is cut, shorter text is filled with blanks. "abc" at
// width 5 becomes "abc" and two blanks.
std::string Padded(const std::string& text, size_t width) {
    std::string padded = text.substr(0, width);
    padded.resize(width, ' ');
    return padded;
}

CRect Pixels(int left, int top, int width, int height) {
    // The right and bottom edges are converted from the summed twips, not from a converted width,
    // so two rectangles that share an edge in twips share it in pixels whatever the rounding.
    return CRect(vb::TwipsToPixels(left), vb::TwipsToPixels(top), vb::TwipsToPixels(left + width),
                 vb::TwipsToPixels(top + height));
}

} // namespace

// Describes the window with editing off: the File button and the editing buttons start hidden, and
// the height has no room for the File strip. The rectangles of the bottom row are repeated in
// ApplyEditState, so a change to one must be made in both.
const vb::VbFormTemplate frmListEditSelect::kTemplate{
    .name = "frmListEditSelect",
    .caption = "Address Book",
    .width = 5700,
    .height = 3120,
    .border = vb::VbBorderStyle::FixedSingle,
    .controlBox = true,
    .minButton = false,
    .maxButton = false,
    .startUp = vb::VbStartUpPosition::CenterScreen,
    .controls =
        {
            ButtonLine("mnuFile", {0, 0, 600, 285}, "File", false),
            ButtonLine("cmdAdd", {120, kMenuStrip + 120, 780, 375}, "Add", false),
            ButtonLine("cmdEdit", {120, kMenuStrip + 600, 780, 375}, "Edit", false),
            ButtonLine("cmdRemove", {120, kMenuStrip + 1080, 780, 375}, "Remove", false),
            ButtonLine("cmdCopy", {120, kMenuStrip + 1560, 780, 375}, "Copy", false),
            vb::VbControlLine{.kind = vb::VbControlKind::CheckBox,
                              .name = "chkEdit",
                              .rect = {120, kBottomRow + 60, 1300, 255},
                              .caption = "Edit List"},
            ButtonLine("cmdPlay", {1800, kBottomRow, 1100, 375}, "Connect and Play", false),
            ButtonLine("cmdDone", {3060, kBottomRow, 1200, 375}, "Connect"),
            ButtonLine("cmdCancel", {4380, kBottomRow, 1200, 375}, "Cancel"),
        },
    .defaultButton = "cmdDone",
    .cancelButton = "cmdCancel"};

// The File menu's items are built once here; the button mnuFile only opens them as a popup.
frmListEditSelect::frmListEditSelect() : vb::VbForm(kTemplate) {
    m_mnuFile.name = "mnuFile";
    m_mnuFile.caption = "File";
    m_mnuFile.Add("mnuOpen", "Open").onClick = [this] { mnuOpen_Click(); };
    m_mnuFile.Add("mnuSave", "Save").onClick = [this] { mnuSave_Click(); };
    m_mnuFile.Add("mnuExit", "Exit").onClick = [this] { mnuExit_Click(); };
    // The list box needs the form's window as its parent, so it can be made only on loading.
    // m_lists.List1 points to it just as long as the form is loaded.
    onLoad = [this] {
        m_courier.CreatePointFont(90, "Courier New");
        m_list1.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | WS_TABSTOP | LBS_NOTIFY,
                       Pixels(kListLeft, kListTop, kListWidth, kListHeight), this, kList1Id);
        m_list1.SetFont(&m_courier);
        m_lists.List1 = &m_list1;
    };
    onQueryUnload = [this](vb::VbUnloadMode mode) {
        // The store is null until InitializeFormVariables has run, and the window may be closed
        // before that.
        if (mode == vb::VbUnloadMode::FormControlMenu && m_store != nullptr) {
            m_store->ReturnValue = 0;
            m_store->IntegerReturnValue = 0;
        }
        return false;
    };
    onUnload = [this] {
        // The entry window was handed m_lists, so it goes before the list pointer in it is
        // cleared.
        m_entry.reset();
        m_lists.List1 = nullptr;
    };
}

frmListEditSelect::~frmListEditSelect() {
    m_entry.reset();
}

std::string frmListEditSelect::ListLine(const std::string& description,
                                        const std::string& address) {
    return Padded(description, kDescriptionColumn - 1) + " " + Padded(address, kAddressColumn);
}

void frmListEditSelect::InitializeFormVariables(clsRegistryDataEntry& store) {
    // Loading comes first because it creates the list box that the later steps move and fill;
    // FillLists in turn needs m_store.
    Load();
    ApplyEditState();
    m_store = &store;
    FillLists();
    if (m_list1.GetCount() > 0) {
        m_list1.SetCurSel(store.ActiveIndex);
    }
}

// Rebuilds the list box and the side lists from the store in one pass, so index i means the same
// entry in all of them. List2 and List3 hold the full texts, while the line in the list box may be
// cut. Clearing the list box also drops its selection.
void frmListEditSelect::FillLists() {
    m_list1.ResetContent();
    m_lists.List2.clear();
    m_lists.List3.clear();
    m_lists.List4.clear();
    for (int16_t i = 0; i < m_store->ComTotal(); ++i) {
        const clsEthernet& entry = *m_store->EthernetData(i);
        m_list1.AddString(ListLine(entry.Descript, entry.DataStr));
        m_lists.List2.push_back(entry.Descript);
        m_lists.List3.push_back(entry.DataStr);
        m_lists.List4.push_back(entry.Password);
    }
}

std::vector<std::string> frmListEditSelect::Lines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < m_list1.GetCount(); ++i) {
        lines.push_back(m_list1.GetText(i));
    }
    return lines;
}

bool frmListEditSelect::EditModeShown() const {
    return m_editShown;
}

void frmListEditSelect::SetEditList(bool checked) {
    if (auto* check = static_cast<CButton*>(Control("chkEdit"))) {
        check->SetCheck(checked ? 1 : 0);
    }
    // SetCheck sends no click message, so the handler is called by hand.
    chkEdit_Click();
}

void frmListEditSelect::chkEdit_Click() {
    ApplyEditState();
}

// Brings the controls, the menu and the window size in line with the check box. It can be run
// repeatedly: positions are computed from fixed values, and the height, which is changed by a
// difference, is touched only when the mode really changes.
void frmListEditSelect::ApplyEditState() {
    auto* check = static_cast<CButton*>(Control("chkEdit"));
    const bool edit = check != nullptr && check->GetCheck() == 1;
    const bool changed = edit != m_editShown;
    m_editShown = edit;
    for (const char* name : {"mnuFile", "cmdAdd", "cmdEdit", "cmdRemove", "cmdCopy"}) {
        if (CWnd* control = Control(name)) {
            control->ShowWindow(edit ? SW_SHOW : SW_HIDE);
        }
    }
    m_mnuFile.visible = edit;
    // In edit mode the list makes room for the editing buttons, and everything below the File
    // menu moves down by its strip.
    const int strip = edit ? kMenuStrip : 0;
    // In edit mode the list starts 900 twips further right and is 900 narrower: left 1020, width
    // 4560. Its right edge stays at 5580 in both modes.
    const int shift = edit ? kButtonColumn : 0;
    if (m_list1.GetSafeHwnd()) {
        m_list1.MoveWindow(
            Pixels(kListLeft + shift, kListTop + strip, kListWidth - shift, kListHeight));
    }
    const std::pair<const char*, vb::VbTwipsRect> bottom[] = {
        {"chkEdit", {120, kBottomRow + 60, 1300, 255}},
        {"cmdPlay", {1800, kBottomRow, 1100, 375}},
        {"cmdDone", {3060, kBottomRow, 1200, 375}},
        {"cmdCancel", {4380, kBottomRow, 1200, 375}},
    };
    for (const auto& [name, r] : bottom) {
        if (CWnd* control = Control(name)) {
            control->MoveWindow(Pixels(r.left, r.top + strip, r.width, r.height));
        }
    }
    // m_editShown starts false, which matches the template's height, so the first call with the
    // box unchecked leaves the size alone. Without this test each call would shrink or grow the
    // window by another strip.
    if (changed) {
        CRect frame;
        GetWindowRect(&frame);
        const int grow = vb::TwipsToPixels(kMenuStrip) * (edit ? 1 : -1);
        MoveWindow(frame.left, frame.top, frame.Width(), frame.Height() + grow);
    }
    SetWindowText(edit ? "Edit Address Book" : "Address Book");
}

// Runs the entry window modally; m_entry exists only meanwhile, so EntryWindow gives null before
// and after. The store and lists are handed over before the type and texts are set. entry may be
// null, which selects type 0 and sets no texts. It is read only before the window is shown, so
// edits made there cannot leave this method with a stale pointer.
void frmListEditSelect::ShowEntryWindow(int16_t editMode, const clsEthernet* entry) {
    m_entry = std::make_unique<frmAddEdit>();
    m_entry->EditMode = editMode;
    m_entry->Load(this);
    m_entry->InitializeFormVariables(*m_store, m_lists);
    m_entry->SelectType(entry != nullptr && entry->ComType != 0 ? 1 : 0);
    if (entry != nullptr) {
        m_entry->SetTexts(entry->Descript, entry->DataStr, entry->Password);
    }
    m_entry->ShowModal(this);
    m_entry.reset();
}

void frmListEditSelect::cmdAdd_Click() {
    if (m_store == nullptr) {
        return;
    }
    // With 499 lines one more may be added; with 500 the message appears and nothing changes.
    if (m_list1.GetCount() >= kMostLines) {
        vb::MsgBox("Only " + std::to_string(kMostLines) + " entries are allowed...", vb::vbOKOnly,
                   "Message");
        return;
    }
    ShowEntryWindow(0, nullptr);
    if (CWnd* connect = Control("cmdDone")) {
        connect->SetFocus();
    }
}

void frmListEditSelect::cmdEdit_Click() {
    if (m_store == nullptr) {
        return;
    }
    if (m_list1.GetCount() == 0) {
        vb::MsgBox("Please add an item to the list first...", vb::vbOKOnly, "Message");
        return;
    }
    // The list box gives -1 when no line is selected, which ends in the message below.
    const int selected = m_list1.GetCurSel();
    const clsEthernet* entry = m_store->EthernetData(int16_t(selected));
    if (selected < 0 || entry == nullptr) {
        vb::MsgBox("Please select one data line...", vb::vbOKOnly, "Message");
        return;
    }
    ShowEntryWindow(-1, entry);
}

void frmListEditSelect::cmdCopy_Click() {
    if (m_store == nullptr) {
        return;
    }
    if (m_list1.GetCount() == 0) {
        vb::MsgBox("Please add an address to the list first...", vb::vbOKOnly, "Message");
        return;
    }
    const int selected = m_list1.GetCurSel();
    const clsEthernet* entry = m_store->EthernetData(int16_t(selected));
    if (selected < 0 || entry == nullptr || size_t(selected) >= m_lists.List2.size()) {
        vb::MsgBox("Please select one data line...", vb::vbOKOnly, "Message");
        return;
    }
    if (m_list1.GetCount() >= kMostLines) {
        vb::MsgBox("Only " + std::to_string(kMostLines) + " entries are allowed...", vb::vbOKOnly,
                   "Message");
        return;
    }
    // A copy, not the pointer: AddData changes the store the entry lives in, so nothing here
    // depends on the old entry staying in place.
    const clsEthernet copy = *entry;
    // Any type other than 0 is passed on as 1. If the store refuses the entry, the method leaves
    // before touching the lists, so the indexes still agree.
    if (!m_store->AddData(copy.ComType == 0 ? 0 : 1, copy.Descript, copy.DataStr, copy.Password)) {
        return;
    }
    m_list1.AddString(m_list1.GetText(selected));
    m_lists.List3.push_back(m_lists.List3[size_t(selected)]);
    m_lists.List2.push_back(m_lists.List2[size_t(selected)]);
    m_lists.List4.push_back(m_lists.List4[size_t(selected)]);
    // The copy was appended, so the last line is the new one.
    m_list1.SetCurSel(m_list1.GetCount() - 1);
}

// Removes the same index from the store, the list box and the side lists; leaving one out would
// shift the entries behind it against each other. Nothing happens without a store or a selected
// line.
void frmListEditSelect::cmdRemove_Click() {
    const int selected = m_list1.GetCurSel();
    if (m_store == nullptr || selected < 0 || size_t(selected) >= m_lists.List2.size()) {
        return;
    }
    m_store->DeleteData(int16_t(selected));
    m_list1.DeleteString(UINT(selected));
    m_lists.List3.erase(m_lists.List3.begin() + selected);
    m_lists.List2.erase(m_lists.List2.begin() + selected);
    m_lists.List4.erase(m_lists.List4.begin() + selected);
    const int count = m_list1.GetCount();
    if (count > 0) {
        // The selection stays at the same place, or moves to the new last line: removing index 2
        // of 3 lines leaves 2, and min(2, 1) selects index 1.
        m_list1.SetCurSel(std::min(selected, count - 1));
    }
}

void frmListEditSelect::cmdDone_Click() {
    if (m_store == nullptr) {
        Unload();
        return;
    }
    // An empty list has nothing to connect to, so the caller gets the same zeros as from Cancel.
    if (m_list1.GetCount() == 0) {
        m_store->ReturnValue = 0;
        m_store->IntegerReturnValue = 0;
    } else {
        m_store->ReturnValue = -1;
        m_store->IntegerReturnValue = 1;
        // The chosen line is put in the store before EncodeSetting is called, so the store is up
        // to date by then.
        m_store->ActiveIndex = int16_t(m_list1.GetCurSel());
        m_store->EncodeSetting();
    }
    Unload();
}

// Sets only the two return values; entries already changed in the store are not put back.
void frmListEditSelect::cmdCancel_Click() {
    if (m_store != nullptr) {
        m_store->ReturnValue = 0;
        m_store->IntegerReturnValue = 0;
    }
    Unload();
}

void frmListEditSelect::mnuFile_Click() {
    if (CWnd* button = Control("mnuFile")) {
        CRect r;
        button->GetWindowRect(&r);
        // The button's rectangle comes in screen coordinates; in the form's own, its left and
        // bottom edges place the menu right under the button.
        ScreenToClient(&r);
        vb::PopupMenu(this, m_mnuFile, r.left, r.bottom);
    }
}

std::string frmListEditSelect::ListFilter() const {
    // A file dialog filter is pairs of description and pattern parted by bars, and the two bars at
    // the end close the list.
    return std::string("List") + " (*.lst)|*.lst||";
}

std::string frmListEditSelect::AskListFile(bool open) {
    // Opening asks for a file that exists; saving asks only for an existing folder and has the
    // operator confirm an overwrite.
    const DWORD flags = open ? CFileDialog::OFN_FILEMUSTEXIST | CFileDialog::OFN_HIDEREADONLY
                             : CFileDialog::OFN_PATHMUSTEXIST | CFileDialog::OFN_OVERWRITEPROMPT |
                                   CFileDialog::OFN_HIDEREADONLY;
    CFileDialog dialog(open ? TRUE : FALSE, nullptr, "", flags, ListFilter(), this);
    dialog.m_strTitle = open ? "Open List File" : "Save List File";
    // The folder is used only if one was given and it converts to a native path; otherwise the
    // dialog keeps its own starting folder.
    if (Result<std::filesystem::path> folder = win::ToNativePath(StartFolder);
        !StartFolder.empty() && folder) {
        dialog.m_initialFolder = folder.value();
    }
    if (dialog.DoModal() != IDOK) {
        return {};
    }
    // The very file picked: a native path stays as it lies on disk.
    return dialog.GetNativePath().string();
}

void frmListEditSelect::mnuOpen_Click() {
    if (m_store == nullptr) {
        return;
    }
    if (const std::string path = AskListFile(true); !path.empty()) {
        const bool read = m_store->ReadListFile(path);
        // Refilled even when the read failed, so the window shows what the store holds now. After
        // a failed read no line is selected.
        FillLists();
        // A list read whole starts at its first line, ready for Connect.
        if (read && m_list1.GetCount() > 0) {
            m_list1.SetCurSel(0);
        }
    }
}

void frmListEditSelect::mnuSave_Click() {
    if (m_store == nullptr) {
        return;
    }
    if (const std::string path = AskListFile(false); !path.empty()) {
        m_store->WriteListFile(path);
    }
}

void frmListEditSelect::mnuExit_Click() {
    Unload();
}

BOOL frmListEditSelect::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // LBS_NOTIFY makes the list box report selection changes and double clicks; they are taken
    // here and start nothing.
    if (id == kList1Id) {
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED) {
        // Ids are looked up by control name at each click, so the table depends on the template's
        // names and not on fixed numbers. A name whose control does not exist is passed over, and
        // a click that matches no row goes to the base form.
        const std::pair<const char*, void (frmListEditSelect::*)()> buttons[] = {
            {"mnuFile", &frmListEditSelect::mnuFile_Click},
            {"cmdAdd", &frmListEditSelect::cmdAdd_Click},
            {"cmdEdit", &frmListEditSelect::cmdEdit_Click},
            {"cmdRemove", &frmListEditSelect::cmdRemove_Click},
            {"cmdCopy", &frmListEditSelect::cmdCopy_Click},
            {"chkEdit", &frmListEditSelect::chkEdit_Click},
            {"cmdDone", &frmListEditSelect::cmdDone_Click},
            {"cmdCancel", &frmListEditSelect::cmdCancel_Click},
        };
        for (const auto& [name, handler] : buttons) {
            CWnd* control = Control(name);
            if (control != nullptr && UINT(control->GetDlgCtrlID()) == id) {
                (this->*handler)();
                return TRUE;
            }
        }
    }
    return vb::VbForm::OnCommand(wParam, lParam);
}

} // namespace mor::readerctl
