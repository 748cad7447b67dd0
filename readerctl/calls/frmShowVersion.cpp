/*
 * Shows one mobile unit's identity in a window of disabled boxes. Both entry points, for an open
 * recording and for the connected unit, end in Fill, which loads the window when needed and then
 * overwrites the eight texts and two ticks, so nothing of the unit shown before stays. The badge
 * is the one value kept aside instead of displayed. OK unloads the window, and the next fill loads
 * it again.
 */
#include "readerctl/calls/frmShowVersion.h"

#include "readerctl/core/UserTexts.h"

namespace mor::readerctl {

namespace {

// Disabled, not merely locked: the box takes no input while code can still set its text.
vb::VbControlLine ReadOnlyBox(const char* name, vb::VbTwipsRect rect) {
    vb::VbControlLine box = vb::VbTextBoxLine(name, rect);
    box.enabled = false;
    return box;
}

// The tick likewise changes only through Fill, not by a click.
vb::VbControlLine ReadOnlyCheck(const char* name, vb::VbTwipsRect rect, int text) {
    vb::VbControlLine check = vb::VbCheckLine(name, rect, text);
    check.enabled = false;
    return check;
}

} // namespace

// Laid out so that the widest value of each field shows whole in the system's font: a version
// of "-32768", a capacity of "255.9 GB" (the window is wider than the 4125 twips first drawn
// for a narrower face, which cut "40.0 GB" to "0.0 GB").
const vb::VbFormTemplate frmShowVersion::kTemplate{
    .name = "frmShowVersion",
    .captionText = 6330,
    .width = 4650,
    .height = 2760,
    .border = vb::VbBorderStyle::FixedSingle,
    .minButton = false,
    .maxButton = false,
    .startUp = vb::VbStartUpPosition::CenterScreen,
    .controls =
        {
            vb::VbLabelLine("lblSerialNo", {60, 150, 1380, 255}, 6324),
            ReadOnlyBox("txtSerialNo", {1455, 120, 3135, 285}),
            vb::VbLabelLine("lblVehicleID", {60, 510, 1380, 255}, 6199),
            ReadOnlyBox("txtVehicleID", {1455, 480, 3135, 285}),
            vb::VbLabelLine("lblMAC", {60, 870, 1380, 255}, 6311),
            ReadOnlyBox("txtMAC", {1455, 840, 3135, 285}),
            vb::VbLabelLine("lblPPCVersion", {60, 1230, 1380, 255}, 6318),
            ReadOnlyBox("txtPPCVersion", {1455, 1200, 750, 285}),
            vb::VbLabelLine("lblMenuVersion", {2295, 1230, 1320, 255}, 6312),
            ReadOnlyBox("txtMenuVersion", {3630, 1200, 960, 285}),
            vb::VbLabelLine("lblFPGAVersion", {60, 1590, 1380, 255}, 6300),
            ReadOnlyBox("txtFPGAVersion", {1455, 1560, 750, 285}),
            vb::VbLabelLine("lblDiskCapacity", {2295, 1590, 1320, 255}, 6299),
            ReadOnlyBox("txtDiskCapacity", {3630, 1560, 960, 285}),
            vb::VbLabelLine("lblCodeVersion", {60, 1950, 1380, 255}, 6295),
            ReadOnlyBox("txtCodeVersion", {1455, 1920, 750, 285}),
            ReadOnlyCheck("chkAudio", {2295, 1950, 900, 255}, 6294),
            ReadOnlyCheck("chkPAL", {3630, 1950, 900, 255}, 6039),
            vb::VbButtonLine("cmdOK", {1755, 2310, 1140, 345}, 6011),
        },
    .cancelButton = "cmdOK"};

frmShowVersion::frmShowVersion() : vb::VbForm(kTemplate) {
    textLookup = [](int number) { return GetResText(number); };
    // The label's text is replaced once the controls exist, because it needs a colon after the
    // looked-up words.
    onLoad = [this] {
        if (CWnd* label = Control("lblVehicleID")) {
            label->SetWindowText(GetResText(TextId::VehicleId) + ":");
        }
    };
    onControlClick = [this](const std::string& name, int) {
        if (name == "cmdOK") {
            Unload();
        }
    };
}

// An unknown name gives an empty text, the same answer as an empty box.
std::string frmShowVersion::FieldText(const std::string& name) const {
    CWnd* box = Control(name);
    return box != nullptr ? box->GetWindowText() : std::string();
}

void frmShowVersion::Fill(const ConnectionRecordData& unit) {
    // The controls are there only after Load; without it Control finds none of them and the texts
    // would be dropped silently.
    if (!Loaded()) {
        Load();
    }
    // The casts read the three version numbers as signed 16-bit values: 65535 shows as "-1" and
    // 32768 as "-32768".
    const std::pair<const char*, std::string> texts[] = {
        {"txtSerialNo", unit.SerialNo},
        {"txtVehicleID", unit.VehicleID},
        {"txtMAC", unit.MACAddr},
        {"txtPPCVersion", unit.PPCVersion},
        {"txtMenuVersion", std::to_string(int16_t(unit.IO_MenuVersion))},
        {"txtFPGAVersion", std::to_string(int16_t(unit.FPGAVersion))},
        {"txtDiskCapacity", unit.DiskCapacity},
        {"txtCodeVersion", std::to_string(int16_t(unit.IO_CodeVersion))},
    };
    for (const auto& [name, text] : texts) {
        if (CWnd* box = Control(name)) {
            box->SetWindowText(text);
        }
    }
    // Each box follows its flag, so a unit without sound never shows the last one's tick.
    SetButtonValue("chkAudio", -1, unit.Audio != 0);
    SetButtonValue("chkPAL", -1, unit.PAL != 0);
}

void frmShowVersion::SetDisplayInfo(const ConnectionRecordData& unit, const std::string& badgeId) {
    m_badgeId = badgeId;
    Fill(unit);
}

void frmShowVersion::InitDisplayInfo(const ConnectionRecordData& unit) {
    // The badge is left alone, so BadgeId still answers with the one from the last SetDisplayInfo,
    // or empty when there was none.
    Fill(unit);
}

} // namespace mor::readerctl
