#include "readerctl/calls/frmShowVersion.h"

#include "readerctl/core/UserTexts.h"

namespace mor::readerctl {

namespace {

vb::VbControlLine ReadOnlyBox(const char* name, vb::VbTwipsRect rect) {
    vb::VbControlLine box = vb::VbTextBoxLine(name, rect);
    box.enabled = false;
    return box;
}

vb::VbControlLine ReadOnlyCheck(const char* name, vb::VbTwipsRect rect, int text) {
    vb::VbControlLine check = vb::VbCheckLine(name, rect, text);
    check.enabled = false;
    return check;
}

} // namespace

const vb::VbFormTemplate frmShowVersion::kTemplate{
    .name = "frmShowVersion",
    .captionText = 6330,
    .width = 4125,
    .height = 2760,
    .border = vb::VbBorderStyle::FixedSingle,
    .minButton = false,
    .maxButton = false,
    .startUp = vb::VbStartUpPosition::CenterScreen,
    .controls =
        {
            vb::VbLabelLine("lblSerialNo", {60, 150, 1425, 255}, 6324),
            ReadOnlyBox("txtSerialNo", {1485, 120, 2550, 285}),
            vb::VbLabelLine("lblVehicleID", {60, 510, 1425, 255}, 6199),
            ReadOnlyBox("txtVehicleID", {1485, 480, 2550, 285}),
            vb::VbLabelLine("lblMAC", {60, 870, 1425, 255}, 6311),
            ReadOnlyBox("txtMAC", {1485, 840, 2550, 285}),
            vb::VbLabelLine("lblPPCVersion", {60, 1230, 1425, 255}, 6318),
            ReadOnlyBox("txtPPCVersion", {1485, 1200, 600, 285}),
            vb::VbLabelLine("lblMenuVersion", {2130, 1230, 1305, 255}, 6312),
            ReadOnlyBox("txtMenuVersion", {3435, 1200, 630, 285}),
            vb::VbLabelLine("lblFPGAVersion", {60, 1590, 1425, 255}, 6300),
            ReadOnlyBox("txtFPGAVersion", {1485, 1560, 600, 285}),
            vb::VbLabelLine("lblDiskCapacity", {2130, 1590, 1305, 255}, 6299),
            ReadOnlyBox("txtDiskCapacity", {3435, 1560, 630, 285}),
            vb::VbLabelLine("lblCodeVersion", {60, 1950, 1425, 255}, 6295),
            ReadOnlyBox("txtCodeVersion", {1485, 1920, 600, 285}),
            ReadOnlyCheck("chkAudio", {2130, 1950, 900, 255}, 6294),
            ReadOnlyCheck("chkPAL", {3135, 1950, 900, 255}, 6039),
            vb::VbButtonLine("cmdOK", {1493, 2310, 1140, 345}, 6011),
        },
    .cancelButton = "cmdOK"};

frmShowVersion::frmShowVersion() : vb::VbForm(kTemplate) {
    textLookup = [](int number) { return GetResText(number); };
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

std::string frmShowVersion::FieldText(const std::string& name) const {
    CWnd* box = Control(name);
    return box != nullptr ? box->GetWindowText() : std::string();
}

void frmShowVersion::Fill(const ConnectionRecordData& unit) {
    if (!Loaded()) {
        Load();
    }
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
    Fill(unit);
}

} // namespace mor::readerctl
