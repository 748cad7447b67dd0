/*
 * Shows a modal list of units and hands the chosen one back in addrObj. Init and InitAll just
 * store copies; the rows are made by BuildList when the form loads, so both calls belong before
 * that. A button click comes in through OnCommand, and the handler for OK or Cancel writes addrObj
 * and unloads the form.
 */
#include "readerctl/unitlink/frmRQAddr.h"

#include "platform/vb/VbListView.h"
#include "readerctl/core/UserTexts.h"

namespace mor::readerctl {

namespace {

constexpr int kListWidth = 3945;

// A text of the unit's reply as the list shows it: up to its first zero byte.
std::string Shown(const std::string& text) {
    // Without a zero byte find gives npos, and substr then returns the whole text.
    return text.substr(0, text.find('\0'));
}

const std::string& At(const std::vector<std::string>& texts, size_t i) {
    // Static, since the caller gets a reference that must outlive the call. An index past the end
    // gives this empty text, so an array shorter than the addresses leaves blank cells instead of
    // being read out of bounds.
    static const std::string none;
    return i < texts.size() ? texts[i] : none;
}

} // namespace

const vb::VbFormTemplate frmRQAddr::kTemplate{
    .name = "frmRQAddr",
    .captionText = 6235,
    .width = kListWidth,
    .height = 2385,
    .border = vb::VbBorderStyle::FixedSingle,
    .controlBox = true,
    .minButton = false,
    .maxButton = false,
    .startUp = vb::VbStartUpPosition::CenterOwner,
    .controls =
        {
            vb::VbListViewLine("ListView1", {0, 0, kListWidth, 1860}),
            vb::VbButtonLine("cmdOK", {600, 1950, 1260, 375}, 6154),
            vb::VbButtonLine("cmdCancel", {2040, 1950, 1260, 375}, 6002),
        },
    .defaultButton = "cmdOK",
    .cancelButton = "cmdCancel"};

frmRQAddr::frmRQAddr() : vb::VbForm(kTemplate) {
    textLookup = [](int number) { return GetResText(number); };
    onLoad = [this] { BuildList(); };
}

vb::VbListView* frmRQAddr::ListView1() const {
    return ListView("ListView1");
}

void frmRQAddr::Init(const std::vector<std::string>& addresses,
                     const std::vector<std::string>& vehicleIds) {
    m_announced = Announced{addresses, vehicleIds};
}

void frmRQAddr::InitAll(const std::vector<std::string>& addresses,
                        const std::vector<std::string>& serialNumbers,
                        const std::vector<std::string>& unitNames,
                        const std::vector<uint8_t>& unitTypes) {
    m_discovered = Discovered{addresses, serialNumbers, unitNames, unitTypes};
}

// The whole code is compared, not its upper four bits: 32 and 33 give different names, and 17
// gives an empty text.
std::string frmRQAddr::GetUnitType(uint8_t code) {
    switch (code) {
    case 16:
        return "Halvec";
    case 32:
        return "Ostrel";
    case 33:
        return "RQ_Ostrel";
    case 48:
        return GetResText(TextId::VorneTriplex);
    case 64:
        return "Sarovane";
    case 80:
        return "Marnox";
    case 96:
        return "Pelquin";
    case 112:
        return "RQ_TRIPLEX";
    default:
        return {};
    }
}

void frmRQAddr::BuildList() {
    vb::VbListView* list = ListView1();
    if (list == nullptr) {
        return;
    }
    list->ClearItems();
    list->ClearColumns();
    // 3945 / 2 is 1972 and the second column gets 1892, together 3864, so both fit within the
    // list. The name and type columns have width 0: they are filled but take no room.
    list->AddColumn(GetResText(TextId::VehicleId) + " ", kListWidth / 2);
    list->AddColumn(GetResText(TextId::IpAddress), kListWidth / 2 - 80);
    list->AddColumn(GetResText(TextId::VehicleName), 0);
    list->AddColumn(GetResText(TextId::UnitType), 0);
    auto addRow = [list](const std::string& first, const std::string& address,
                         const std::string& name, const std::string& type) {
        const vb::VbValue<int> row = list->AddItem(first);
        if (row.ok()) {
            list->SetItemText(row.value, 1, address);
            list->SetItemText(row.value, 2, name);
            list->SetItemText(row.value, 3, type);
        }
    };
    if (m_announced) {
        for (size_t i = 0; i < m_announced->addresses.size(); ++i) {
            addRow(At(m_announced->vehicleIds, i), m_announced->addresses[i], "", "Sarovane");
        }
    }
    if (m_discovered) {
        const Discovered& d = *m_discovered;
        for (size_t i = 0; i < d.addresses.size(); ++i) {
            // A type missing from a short array counts as 0, for which GetUnitType returns an
            // empty text.
            addRow(Shown(At(d.serialNumbers, i)), d.addresses[i], Shown(At(d.unitNames, i)),
                   GetUnitType(i < d.unitTypes.size() ? d.unitTypes[i] : 0));
        }
    }
    if (!addrObj) {
        addrObj = std::make_unique<clsEthernet>();
    }
    if (list->ItemCount() > 0) {
        // OK pressed at once therefore takes the first row, an announced unit if there is one.
        list->SelectItem(0);
    }
}

void frmRQAddr::cmdOK_Click() {
    if (!addrObj) {
        addrObj = std::make_unique<clsEthernet>();
    }
    vb::VbListView* list = ListView1();
    const int selected = list != nullptr ? list->SelectedItem() : -1;
    if (selected >= 0) {
        addrObj->DataStr = list->ItemText(selected, 1);
        addrObj->Descript = list->ItemText(selected, 0);
    } else {
        // Descript keeps its earlier value here, so a caller must judge by DataStr whether a unit
        // was chosen.
        addrObj->DataStr.clear();
    }
    Unload();
}

void frmRQAddr::cmdCancel_Click() {
    // Cancel creates no object: if addrObj is null it stays null, so a caller must allow for that
    // as well as for an empty DataStr.
    if (addrObj) {
        addrObj->DataStr.clear();
    }
    Unload();
}

BOOL frmRQAddr::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        const UINT id = LOWORD(wParam);
        CWnd* ok = Control("cmdOK");
        CWnd* cancel = Control("cmdCancel");
        if (ok != nullptr && UINT(ok->GetDlgCtrlID()) == id) {
            // The click handler has unloaded the form, so return at once without touching the
            // controls or the base class again.
            cmdOK_Click();
            return TRUE;
        }
        if (cancel != nullptr && UINT(cancel->GetDlgCtrlID()) == id) {
            cmdCancel_Click();
            return TRUE;
        }
    }
    return vb::VbForm::OnCommand(wParam, lParam);
}

} // namespace mor::readerctl
