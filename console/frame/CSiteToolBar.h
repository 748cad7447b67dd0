#pragma once
// The site-type tool bar of programming mode: a list of site types and ten buttons, one for
// each kind of icon of the chosen type. A press starts the placement of that icon on the map:
// the map view takes it up through the placement hook.
//
// Slots: 0 separator, 1 the type list (a separator 100 pixels wide), 2 separator, then the
// buttons at the odd slots 3 to 21 with separators between them.

#include "platform/afx/ComboBox.h"
#include "platform/afx/ToolBar.h"

#include <array>
#include <functional>

class CSiteToolBar : public CToolBar {
public:
    static constexpr UINT kBarId = AFX_IDW_TOOLBAR; // 0xE800
    static constexpr UINT kTypeComboId = 131;
    static constexpr int kSlots = 22;
    // The buttons' commands, slot 3 first.
    static constexpr std::array<UINT, 10> kButtonIds{32801, 32797, 32800, 32799, 32798,
                                                     32796, 32795, 32790, 32794, 32793};
    // The site type of monitor-plan mode.
    static constexpr int kMonitorPlanType = 8;

    // The type list's entries: their text, site type and tool-bar bitmap; entries beyond
    // these stand for type 11 with bitmap 149.
    struct TypeEntry {
        const char* text;
        int type;
        UINT bitmap;
    };
    static constexpr std::array<TypeEntry, 10> kTypes{{
        {"Fixed Cameras", 0, 149},
        {"P/T/Z Cameras", 1, 181},
        {"Fixed Dome", 2, 194},
        {"P/T/Z Dome", 3, 192},
        {"Alarms Type 1", 4, 177},
        {"Alarms Type 2", 9, 183},
        {"Alarms, Duress", 10, 1406},
        {"Access, Misc", 5, 178},
        {"Preset, Audio", 6, 1611},
        {"Maps", 7, 1407},
    }};
    static constexpr UINT kMonitorPlanBitmap = 182;
    static constexpr const char* kMonitorPlanEntry = "Monitors";
    static int TypeOfEntry(int entry);
    static UINT BitmapOfType(int type);

    // What a press on a slot does in a site type.
    struct Press {
        int ordinal = 0;     // 1 to 10, the pressed-button number; 0 when no button is hit
        bool places = false; // a placement starts
        UINT cursor = 0;     // the placement cursor; 0 keeps the cursor
    };
    static Press PressOn(int type, int slot, bool monitorPlanMode);

    // The map view's side of a placement: the button's number and the cursor to show.
    using PlacementHook = std::function<void(int ordinal, UINT cursor)>;

    CSiteToolBar();

    // The bar with its slots, list and bitmap; `smallScreen` for the 480-line layout.
    BOOL CreateBar(CWnd* pParentWnd, bool smallScreen);
    // The current site type; the bar shows that type's bitmap.
    void SetSiteType(int type);
    // The type list of monitor-plan mode ("Monitors" alone) or of the sites, first entry
    // chosen; a list that already holds the one asked for is left as it stands.
    void FillTypeList(bool monitorPlan);
    int SiteType() const { return m_nSiteType; }
    // The press of the button at a slot (as its left-button-down): ignored while monitor-plan
    // mode is asked for and not given.
    void PressSlot(int slot);
    // An icon dragged from a button onto the map is placed as a press of the button and a
    // click where it was let go: that click goes to the window the placement captured.
    void OnButtonDropped(int nIndex, CPoint screen) override;

    CComboBox m_wndTypeCombo;
    int m_nPressedButton = 0;
    bool m_bMonitorPlanMode = false;
    PlacementHook m_placementHook;

private:
    void OnButton(UINT id);

    int m_nSiteType = 0;
};
