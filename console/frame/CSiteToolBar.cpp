/*
 * Turns a press on a tool-bar slot into the placement of an icon. CreateBar must run first, as it
 * makes the slots and the type list; SetSiteType and FillTypeList then change the type together
 * with its bitmap. PressSlot hands the stored type and the mode flag to PressOn, which decides
 * without touching the bar, and passes the result to the placement hook. Type and mode flag are
 * separate members, and the cursor is right only when both are up to date.
 */
#include "console/frame/CSiteToolBar.h"

#include "platform/afx/FrameWnd.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr int kComboSlot = 1;
constexpr int kFirstButtonSlot = 3;
constexpr int kLastButtonSlot = 21;
// Slot 19 is a button of monitor-plan mode only; slot 21 is allowed in every type.
constexpr int kMonitorOnlySlot = 19;
constexpr int kFirstTypeOnlySlot = 18;
constexpr UINT kMonitorPlanCursorBase = 795;
constexpr UINT kTypeCursorBase = 699;
constexpr int kCursorsPerType = 12;
constexpr int kHighestType = 10;
constexpr UINT kVideoPlaceButton = 32794;

// Ordinals run from 1 to 10. A type outside 0 to 10 allows none, which covers the 11 that
// TypeOfEntry gives when the list has no selection.
bool Allowed(int type, int ordinal) {
    auto among = [ordinal](std::initializer_list<int> ordinals) {
        return std::find(ordinals.begin(), ordinals.end(), ordinal) != ordinals.end();
    };
    switch (type) {
    case 1:
    case 3:
        return among({1, 2});
    case 2:
        return ordinal == 1;
    case 4:
        return ordinal <= 7;
    case 6:
        return among({1, 2, 3, 4, 7, 8});
    case 9:
        return ordinal <= 5;
    case 10:
        return ordinal <= 4;
    default:
        return type >= 0 && type <= kHighestType; // 0, 5, 7 and 8: any
    }
}

} // namespace

// List order is not type order: entry 5 is type 9, so a list index must pass through here before
// it is used as a type.
int CSiteToolBar::TypeOfEntry(int entry) {
    return entry >= 0 && entry < static_cast<int>(kTypes.size())
               ? kTypes[static_cast<size_t>(entry)].type
               : 11;
}

UINT CSiteToolBar::BitmapOfType(int type) {
    if (type == kMonitorPlanType) {
        return kMonitorPlanBitmap;
    }
    for (const TypeEntry& entry : kTypes) {
        if (entry.type == type) {
            return entry.bitmap;
        }
    }
    return kTypes[0].bitmap;
}

// Odd slots 3 to 21 become ordinals 1 to 10; separators, and slot 19 outside the monitor-plan
// type, give ordinal 0. A button the type does not allow still reports its ordinal, but places
// nothing. Slot 21 skips the type check and places with cursor 0.
CSiteToolBar::Press CSiteToolBar::PressOn(int type, int slot, bool monitorPlanMode) {
    Press press;
    const bool buttonSlot = slot >= kFirstButtonSlot && slot <= kLastButtonSlot && slot % 2 == 1;
    if (!buttonSlot || (slot == kMonitorOnlySlot && type != kMonitorPlanType)) {
        return press;
    }
    press.ordinal = (slot - 1) / 2;
    const bool typed = slot < kFirstTypeOnlySlot || slot == kMonitorOnlySlot;
    if (!typed) {
        press.places = true;
        return press;
    }
    if (!Allowed(type, press.ordinal)) {
        return press;
    }
    press.places = true;
    // Each type has a block of 12 cursors: slot 3 in type 2 gives 1 + 24 + 699 = 724. Monitor-plan
    // mode has its own run, where slot 19 gives 9 + 795 = 804.
    press.cursor = monitorPlanMode
                       ? static_cast<UINT>(slot / 2) + kMonitorPlanCursorBase
                       : static_cast<UINT>(slot / 2 + type * kCursorsPerType) + kTypeCursorBase;
    return press;
}

CSiteToolBar::CSiteToolBar() {
    MapCommandRange(32790, 32801, &CSiteToolBar::OnButton);
}

BOOL CSiteToolBar::CreateBar(CWnd* pParentWnd, bool smallScreen) {
    if (!Create(pParentWnd, WS_CHILD | CBRS_TOP | CBRS_TOOLTIPS, kBarId)) {
        return FALSE;
    }
    // Slots left at zero are separators to SetButtons; the ten commands go to slots 3, 5 and so on
    // up to 21.
    std::array<UINT, kSlots> ids{};
    for (size_t i = 0; i < kButtonIds.size(); ++i) {
        ids[static_cast<size_t>(kFirstButtonSlot) + 2 * i] = kButtonIds[i];
    }
    if (!SetButtons(ids.data(), kSlots)) {
        return FALSE;
    }
    const int gap = smallScreen ? 4 : 5;
    SetButtonInfo(kComboSlot, ID_SEPARATOR, TBBS_SEPARATOR, smallScreen ? 94 : 100);
    SetButtonInfo(2, ID_SEPARATOR, TBBS_SEPARATOR, 8);
    for (int slot = kFirstButtonSlot; slot < kSlots; ++slot) {
        if (slot % 2 == 0) {
            SetButtonInfo(slot, ID_SEPARATOR, TBBS_SEPARATOR, gap);
        } else {
            SetButtonInfo(slot, ids[static_cast<size_t>(slot)], TBBS_BUTTON, (slot - 3) / 2);
        }
    }
    SetSizes(smallScreen ? CSize(39, 38) : CSize(46, 46), CSize(32, 35));
    LoadBitmap(BitmapOfType(0));
    CRect combo;
    // The rectangle is taken after the slot widths and button sizes are set, since both decide
    // where the list's slot lies. The bottom of 180 includes the height of the dropped list, not
    // just the closed box.
    GetItemRect(kComboSlot, &combo);
    combo.left = 6;
    combo.top = 5;
    combo.bottom = 180;
    if (!m_wndTypeCombo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, combo, this,
                               kTypeComboId)) {
        return FALSE;
    }
    for (const TypeEntry& entry : kTypes) {
        m_wndTypeCombo.AddString(entry.text);
    }
    m_wndTypeCombo.SetCurSel(0);
    return TRUE;
}

void CSiteToolBar::SetSiteType(int type) {
    // The frame calls this from its button updates, so an unchanged type must not reload the
    // bitmap and repaint the bar.
    if (type == m_nSiteType) {
        return;
    }
    m_nSiteType = type;
    LoadBitmap(BitmapOfType(type));
    Invalidate(TRUE);
}

void CSiteToolBar::FillTypeList(bool monitorPlan) {
    // The list's own first text tells which list it holds; the mode flag cannot, because the frame
    // also sets it without refilling the list.
    const bool holdsMonitors =
        m_wndTypeCombo.GetCount() > 0 && m_wndTypeCombo.GetLBText(0) == kMonitorPlanEntry;
    if (monitorPlan == holdsMonitors) {
        return;
    }
    m_wndTypeCombo.ResetContent();
    if (monitorPlan) {
        m_wndTypeCombo.AddString(kMonitorPlanEntry);
    } else {
        for (const TypeEntry& entry : kTypes) {
            m_wndTypeCombo.AddString(entry.text);
        }
    }
    m_wndTypeCombo.SetCurSel(0);
    m_bMonitorPlanMode = monitorPlan;
    // Selecting an entry from code sends no selection-change message, so the type is set
    // explicitly.
    SetSiteType(monitorPlan ? kMonitorPlanType : kTypes[0].type);
}

void CSiteToolBar::OnButton(UINT id) {
    PressSlot(CommandToIndex(id));
    // Button 9 places only in monitor-plan mode; otherwise its command stores the video
    // window's place on the current map, which the document does.
    if (id == kVideoPlaceButton) {
        if (CFrameWnd* frame = GetParentFrame()) {
            frame->SendMessage(WM_COMMAND, id, 0);
        }
    }
}

void CSiteToolBar::OnButtonDropped(int nIndex, CPoint screen) {
    PressButton(nIndex);
    CWnd* placing = CWnd::GetCapture();
    // Without another window holding the capture, no placement is waiting for a click and the drop
    // ends here.
    if (!placing || placing == this) {
        return;
    }
    CPoint client = screen;
    placing->ScreenToClient(&client);
    const LPARAM at = MAKELPARAM(client.x, client.y);
    placing->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    placing->SendMessage(WM_LBUTTONUP, 0, at);
}

void CSiteToolBar::PressSlot(int slot) {
    const Press press = PressOn(m_nSiteType, slot, m_bMonitorPlanMode);
    // The ordinal is stored even when nothing is placed, so a press on a separator resets it to 0.
    m_nPressedButton = press.ordinal;
    if (press.places && m_placementHook) {
        m_placementHook(press.ordinal, press.cursor);
    }
}
