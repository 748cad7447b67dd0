/*
 * Edits the mobile-unit recording settings and the operator's action list in one window. Loading
 * fills the boxes from the registry, with defaults built from the live settings, and then reads
 * the actions file named in its box. Until OK, edits live only in the controls: the list view
 * itself is the store of the actions, and the browse buttons just put a chosen path in a box. OK
 * goes on to the live settings and the registry only when the actions file was written, so a
 * failed write leaves both as they were.
 */
#include "readerctl/calls/frmRQSetup.h"

#include "platform/afx/Button.h"
#include "platform/afx/FileDialog.h"
#include "platform/vb/VbConvert.h"
#include "platform/vb/VbListView.h"
#include "platform/vb/VbPrompts.h"
#include "platform/vb/VbSettings.h"
#include "platform/win/FileIo.h"
#include "platform/win/Warning.h"
#include "platform/win/WinPath.h"
#include "readerctl/calls/ActionsFile.h"
#include "readerctl/core/UserTexts.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace mor::readerctl {

namespace {

using vb::VbButtonLine;
using vb::VbCheckLine;
using vb::VbFrameLine;
using vb::VbLabelLine;
using vb::VbListViewLine;
using vb::VbLiteral;
using vb::VbMaxLength;
using vb::VbTextBoxLine;

// Serves twice: as the text set at the start of loading and as the default when the registry has
// no EventFileName.
const char* const kDefaultEventFileName = "rq9.rqb";
const char* const kProgramFilter = " (*)|*";
const char* const kTextFilter = " (*.txt)|*.txt";

// VbLiteral supplies the caption "...", so the button needs no text number and 0 is passed.
vb::VbControlLine Browse(const char* name, vb::VbTwipsRect rect) {
    return VbLiteral(VbButtonLine(name, rect, 0), "...");
}

// A file a person may run: a regular file with an execute bit ("Program files" here are not
// told by their name).
bool IsProgramFile(const std::string& path) {
    // A path with no native form counts as not a program, so the dialog refuses it.
    const Result<std::filesystem::path> native = win::ToNativePath(path);
    if (!native) {
        return false;
    }
    // The error-code form of status does not throw; a missing or unreachable file ends as a plain
    // false.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(native.value(), error);
    using std::filesystem::perms;
    // One execute bit is enough, whoever holds it: mode 0644 fails, 0744 passes. Folders usually
    // carry execute bits too, which is why the regular-file test is needed beside it.
    return !error && std::filesystem::is_regular_file(status) &&
           (status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) !=
               perms::none;
}

// The open-file dialog of the application button: refuses a file that is not a program.
class ProgramFileDialog : public CFileDialog {
public:
    using CFileDialog::CFileDialog;
    // In CFileDialog a nonzero answer keeps the dialog open, so TRUE here means refused and the
    // operator can choose again.
    BOOL OnFileNameOK() override { return IsProgramFile(GetPathName()) ? FALSE : TRUE; }
};

// A check box's state as the registry holds it; a value that is not a number keeps the default.
bool Ticked(const std::string& key) {
    // A missing key reads as "1", so a box never saved starts ticked. "0" clears it, another
    // number such as "-1" ticks it, and text that does not convert ticks it too.
    const vb::VbValue<int16_t> value =
        vb::CInt(vb::GetSetting(kRegistryApp, kRegistrySection, key, "1"));
    return value.ok() ? value.value != 0 : true;
}

} // namespace

// Rectangles are in twips: left, top, width and height; the numbers after them are text numbers
// resolved by textLookup. The names are the keys the handlers below look up and compare, so a
// renamed control must be renamed there too: a miss is silently skipped, not reported.
const vb::VbFormTemplate frmRQSetup::kTemplate{
    .name = "frmRQSetup",
    .captionText = 6236,
    .width = 4830,
    .height = 6150,
    .border = vb::VbBorderStyle::FixedSingle,
    .minButton = false,
    .maxButton = false,
    .startUp = vb::VbStartUpPosition::CenterScreen,
    .controls = {
        VbCheckLine("chkAutoRecord", {240, 120, 4335, 255}, 6229),
        VbCheckLine("chkAddrBook", {240, 420, 4335, 255}, 6242),
        VbLabelLine("lblFileName", {240, 810, 1635, 255}, 6232),
        VbTextBoxLine("txtEventFileName", {1920, 765, 2655, 315}),
        VbLabelLine("lblEventFilePath", {240, 1230, 1635, 255}, 6233),
        VbTextBoxLine("txtEventFilePath", {1920, 1185, 2235, 315}),
        Browse("cmdEventFilePath", {4200, 1185, 375, 315}),
        VbLabelLine("lblAlarmFilePath", {240, 1650, 1635, 255}, 6227),
        VbTextBoxLine("txtAlarmFilePath", {1920, 1605, 2235, 315}),
        Browse("cmdAlarmFilePath", {4200, 1605, 375, 315}),
        VbLabelLine("lblAppFileName", {240, 2070, 1635, 255}, 6228),
        VbTextBoxLine("txtAppFilePath", {1920, 2025, 2235, 315}),
        Browse("cmdAppFilePath", {4200, 2025, 375, 315}),
        VbFrameLine("fActionsList", {120, 2520, 4590, 2970}, 6225),
        VbTextBoxLine("txtActionFileName", {240, 2820, 3915, 315}),
        Browse("cmdActionsFilePath", {4200, 2820, 375, 315}),
        VbListViewLine("ListView1", {240, 3240, 4335, 1590}),
        VbMaxLength(VbTextBoxLine("txtActionItem", {240, 4965, 2415, 315}), kActionMaxLength),
        VbButtonLine("cmdAdd", {2760, 4950, 855, 345}, 6202),
        VbButtonLine("cmdRemove", {3720, 4950, 855, 345}, 6238),
        VbButtonLine("cmdOK", {2160, 5640, 1215, 375}, 6011),
        VbButtonLine("cmdCancel", {3480, 5640, 1215, 375}, 6002),
    }};

frmRQSetup::frmRQSetup(ControlSettings& settings) : vb::VbForm(kTemplate), m_settings(settings) {
    textLookup = [](int number) { return GetResText(number); };
    onLoad = [this] { Form_Load(); };
    onControlClick = [this](const std::string& name, int) {
        if (name == "cmdEventFilePath") {
            ClickEventFilePath();
        } else if (name == "cmdAlarmFilePath") {
            ClickAlarmFilePath();
        } else if (name == "cmdActionsFilePath") {
            ClickActionsFilePath();
        } else if (name == "cmdAppFilePath") {
            ClickAppFilePath();
        } else if (name == "cmdAdd") {
            ClickAdd();
        } else if (name == "cmdRemove") {
            ClickRemove();
        } else if (name == "cmdOK") {
            ClickOK();
        } else if (name == "cmdCancel") {
            ClickCancel();
        }
    };
}

void frmRQSetup::ApplySetupTexts() {
    // Form_Load replaces this text with the saved one or the same default a moment later.
    SetBoxText("txtEventFileName", kDefaultEventFileName);
    if (CWnd* box = Control("txtEventFileName")) {
        m_toolTips.Create(this);
        m_toolTips.AddTool(box, GetResText(TextId::DefaultRecordFileName));
    }
}

void frmRQSetup::Form_Load() {
    ApplySetupTexts();
    // Columns are cleared with the rows so that a second load does not leave two columns.
    if (vb::VbListView* list = ListView("ListView1")) {
        list->ClearItems();
        list->ClearColumns();
        // One column as wide as the list less 100 twips.
        for (const vb::VbControlLine& line : kTemplate.controls) {
            if (line.name == "ListView1") {
                list->AddColumn(GetResText(TextId::Actions), line.rect.width - 100);
            }
        }
    }
    const auto setting = [](const char* key, const std::string& defaultValue) {
        return vb::GetSetting(kRegistryApp, kRegistrySection, key, defaultValue);
    };
    // The working folder is the default for both image paths; nothing is written to the registry
    // until OK.
    const std::string& folder = m_settings.DataFolder;
    SetBoxText("txtEventFileName", setting("EventFileName", kDefaultEventFileName));
    SetBoxText("txtEventFilePath", setting("EventFilePath", folder));
    SetBoxText("txtAlarmFilePath", setting("AlarmFilePath", folder));
    SetBoxText("txtActionFileName", setting("ActionFileName", m_settings.FilePath("actions.txt")));
    SetButtonValue("chkAutoRecord", -1, Ticked("AutoRecord"));
    SetButtonValue("chkAddrBook", -1, Ticked("AddrBook"));
    // Must follow the line that fills txtActionFileName, because the path is read back from that
    // box.
    LoadActions(BoxText("txtActionFileName"));
    SetBoxText("txtAppFilePath", setting("AppFilePath", ""));
}

void frmRQSetup::LoadActions(const std::string& actionFile) {
    vb::VbListView* list = ListView("ListView1");
    if (list == nullptr) {
        return;
    }
    // Cleared before reading, so a file that fails to read leaves an empty list and not the
    // actions of the file shown before.
    list->ClearItems();
    const Result<std::vector<std::string>> actions = ReadActionsFile(actionFile);
    if (!actions) {
        win::ReportWarning("actions list \"" + actionFile +
                           "\" unreadable: " + actions.error().message);
        return;
    }
    for (const std::string& action : actions.value()) {
        (void)list->AddItem(action);
    }
}

std::string frmRQSetup::BoxText(const char* name) const {
    const CWnd* box = Control(name);
    return box != nullptr ? box->GetWindowText() : std::string();
}

void frmRQSetup::SetBoxText(const char* name, const std::string& text) {
    if (CWnd* box = Control(name)) {
        box->SetWindowText(text);
    }
}

void frmRQSetup::BrowseFolderInto(const char* box) {
    const std::string chosen =
        vb::BrowseForFolder(this, GetResText(TextId::BrowseForFolder), m_settings.DataFolder);
    if (!chosen.empty()) {
        SetBoxText(box, chosen);
    }
}

void frmRQSetup::ClickEventFilePath() {
    BrowseFolderInto("txtEventFilePath");
}

void frmRQSetup::ClickAlarmFilePath() {
    BrowseFolderInto("txtAlarmFilePath");
}

std::string frmRQSetup::AskFile(TextId titleText, const std::string& filter, bool programsOnly) {
    const DWORD flags = CFileDialog::OFN_HIDEREADONLY | CFileDialog::OFN_FILEMUSTEXIST;
    // The base pointer works for both kinds because OnFileNameOK is virtual; DoModal reaches the
    // stricter check when programsOnly is set.
    std::unique_ptr<CFileDialog> dialog =
        programsOnly ? std::make_unique<ProgramFileDialog>(TRUE, nullptr, "", flags, filter, this)
                     : std::make_unique<CFileDialog>(TRUE, nullptr, "", flags, filter, this);
    dialog->m_strTitle = GetResText(titleText);
    if (dialog->DoModal() != IDOK) {
        return {};
    }
    const std::string path = dialog->GetPathName();
    // A path answered without the dialog's own check is held to the same rule.
    if (programsOnly && !path.empty() && !IsProgramFile(path)) {
        return {};
    }
    return path;
}

void frmRQSetup::ClickActionsFilePath() {
    const std::string chosen =
        AskFile(TextId::SelectActionsList, GetResText(TextId::ActionsList) + kTextFilter, false);
    if (chosen.empty()) {
        return;
    }
    SetBoxText("txtActionFileName", chosen);
    // The list shows the chosen file's actions, so that OK writes back what that file holds
    // with the operator's changes, not the list of the file shown before.
    LoadActions(chosen);
}

void frmRQSetup::ClickAppFilePath() {
    const std::string chosen =
        AskFile(TextId::SelectAppFileName, GetResText(TextId::ProgramFiles) + kProgramFilter, true);
    // Empty covers both a cancelled dialog and a path that failed the program check; the old path
    // stays.
    if (!chosen.empty()) {
        SetBoxText("txtAppFilePath", chosen);
    }
}

void frmRQSetup::ClickAdd() {
    const std::string action = BoxText("txtActionItem");
    vb::VbListView* list = ListView("ListView1");
    // An empty box adds nothing. Text already in the list is added again, as no duplicate check is
    // made, and the box keeps its text afterwards.
    if (action.empty() || list == nullptr) {
        return;
    }
    (void)list->AddItem(action);
}

void frmRQSetup::ClickRemove() {
    vb::VbListView* list = ListView("ListView1");
    if (list != nullptr && list->SelectedItem() >= 0) {
        list->RemoveItem(list->SelectedItem());
    }
}

std::vector<std::string> frmRQSetup::Actions() const {
    std::vector<std::string> actions;
    if (const vb::VbListView* list = ListView("ListView1")) {
        for (int i = 0; i < list->ItemCount(); ++i) {
            actions.push_back(list->ItemText(i));
        }
    }
    return actions;
}

bool frmRQSetup::WriteActionFile(const std::string& path) {
    const std::string text = ActionsFileText(Actions());
    // An empty path becomes an error here, so it takes the same reporting route as a bad path or a
    // failed write and never reaches the disk.
    const Result<std::filesystem::path> native =
        path.empty() ? Result<std::filesystem::path>(MakeError("no file named"))
                     : win::ToNativePath(path);
    Result<void> written =
        native ? win::WriteFileAtomically(native.value(), text) : Result<void>(native.error());
    if (written) {
        return true;
    }
    const std::string said =
        "The actions list could not be saved to \"" + path + "\": " + written.error().message;
    win::ReportWarning(said);
    // True only while ClickOK calls this before it assigns a setting; moving the call later would
    // make the message wrong.
    vb::MsgBox(said + "\nNo setting was changed.", vb::vbExclamation,
               GetResText(TextId::SarovaneSetup));
    return false;
}

void frmRQSetup::ClickOK() {
    const std::string actionFile = BoxText("txtActionFileName");
    if (!WriteActionFile(actionFile)) {
        return; // the window stays open with what the operator entered
    }
    // A reference into the caller's settings, so these assignments reach the live copy at once,
    // before the registry is written.
    RegistrySettings& rq = m_settings.Registry;
    rq.ActionFileName = actionFile;
    rq.AlarmFilePath = BoxText("txtAlarmFilePath");
    rq.AutoRecord = ButtonValue("chkAutoRecord") ? 1 : 0;
    rq.EventFileName = BoxText("txtEventFileName");
    rq.EventFilePath = BoxText("txtEventFilePath");
    rq.AppFilePath = BoxText("txtAppFilePath");
    rq.AddrBook = ButtonValue("chkAddrBook") ? 1 : 0;
    const std::pair<const char*, std::string> values[] = {
        {"EventFilename", rq.EventFileName},           {"EventFilePath", rq.EventFilePath},
        {"AlarmFilePath", rq.AlarmFilePath},           {"ActionFileName", rq.ActionFileName},
        {"AutoRecord", std::to_string(rq.AutoRecord)}, {"AppFilePath", rq.AppFilePath},
        {"AddrBook", std::to_string(rq.AddrBook)},
    };
    // A value that cannot be saved is logged and the loop goes on: the live copy already holds the
    // new values, and the window still closes.
    for (const auto& [key, value] : values) {
        if (!vb::SaveSetting(kRegistryApp, kRegistrySection, key, value)) {
            win::ReportWarning(std::string("mobile-unit setting \"") + key + "\" not saved");
        }
    }
    Unload();
}

void frmRQSetup::ClickCancel() {
    // Edits, including added and removed actions, were only in the controls, so unloading drops
    // them.
    Unload();
}

} // namespace mor::readerctl
