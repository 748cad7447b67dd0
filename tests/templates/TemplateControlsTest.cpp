// Every dialog template of the console keeps its controls: each template is held to the lines
// its controls gave, as written and as built, before the templates became one line per control
// (the login box 141 has since taken its own layout: a narrow box with Cancel and a hidden OK).

#include "afx/AfxTestSupport.h"
#include "support/TemplateRows.h"

#include "console/devices/CPresetPanel.h"
#include "console/dialogs/about/CAboutDlg.h"
#include "console/dialogs/alarms/CAlarmGroupsDlg.h"
#include "console/dialogs/events/CActivityLogDlg.h"
#include "console/dialogs/events/CEventsDlg.h"
#include "console/dialogs/files/CDataFileDialog.h"
#include "console/dialogs/login/CLoginDlg.h"
#include "console/dialogs/login/CNamePasswordDlg.h"
#include "console/dialogs/progress/CProgressDlg.h"
#include "console/frame/CMainFrame.h"
#include "console/frame/CTopBar.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One entry of the table: where a template comes from and the two lists of lines it must give. The
// entries in kCases fill the members by position, so the order here is part of the table's format.
// A member added in the middle would shift the values of every entry, while one added at the end
// is left at its default.
struct Case {
    // Only a label for failure messages; nothing is looked up by it. It need not be the name of a
    // class, as "CMainFrame dialog bar" shows, but it should tell the entries apart, because the
    // compared lines themselves do not say which template they belong to.
    const char* name;
    // The template; a dialog that keeps it to itself hands it over through GetTemplate.
    std::function<const DialogTemplate&()> get;
    // What TemplateRows must return, in the order of the template's controls, with rectangles in
    // the template's own units. The id is printed unsigned here and signed in `built`, so the
    // label "File &name:" of CDataFileDialog has 4294967295 in this list and -1 in the other.
    // Marks for hidden, items, image and class are added only when they apply, so a line that ends
    // after its style also states that the control has none of them.
    std::vector<std::string> written;
    // What BuiltRows must return, with rectangles in pixels. For CMainFrame's dialog bar and
    // CTopBar these equal the written ones. In the other entries x and width are multiplied by
    // 1.5, y and height by 1.625, and the fraction is dropped: the OK button of CAboutDlg goes
    // from {100, 168, 50, 14} to {150, 273, 75, 22}, as 14 * 1.625 is 22.75. The widget class can
    // depend on more than the kind: Edit 1556 of CEventsDlg becomes a QPlainTextEdit, the other
    // Edits a QLineEdit.
    std::vector<std::string> built;
};

// This table is filled before main runs, when there is no Qt application yet. That is why each
// entry holds a function and not a template: no dialog is constructed until the test calls it. The
// lambdas spell out their reference return type, since a deduced one would be a plain value and
// `get` would then refer to a temporary copy. The lines are raw string literals because each holds
// quotes of its own, and their spaces count, as in "List Of Alarms ".
const Case kCases[] = {
    {"CAboutDlg",
     []() -> const DialogTemplate& { return CAboutDlg(nullptr).GetTemplate(); },
     {
         R"(1608 Static "" {10, 10, 230, 150} style=00000000)",
         R"(1 PushButton "OK" {100, 168, 50, 14} style=00010001)",
     },
     {
         R"(1608 CStatic QLabel "" {15, 16, 345, 243} style=00000000)",
         R"(1 CButton QPushButton "OK" {150, 273, 75, 22} style=00010001)",
     }},
    {"CAlarmGroupsDlg",
     []() -> const DialogTemplate& { return CAlarmGroupsDlg(nullptr).GetTemplate(); },
     {
         R"(1025 Static "List Of Alarms " {10, 8, 180, 10} style=00000000)",
         R"(1569 ListBox "" {10, 20, 180, 120} style=00210001)",
         R"(1 PushButton "OK" {75, 148, 50, 14} style=00010001)",
     },
     {
         R"(1025 CStatic QLabel "List Of Alarms " {15, 13, 270, 16} style=00000000)",
         R"(1569 CListBox QListWidget "" {15, 32, 270, 195} style=00210001)",
         R"(1 CButton QPushButton "OK" {112, 240, 75, 22} style=00010001)",
     }},
    {"CDataFileDialog",
     []() -> const DialogTemplate& { return CDataFileDialog().GetTemplate(); },
     {
         R"(1088 Static "" {8, 6, 244, 10} style=00000000)",
         R"(1120 ListBox "" {8, 20, 244, 110} style=00210001)",
         R"(4294967295 Static "File &name:" {8, 138, 50, 10} style=00000000)",
         R"(1152 Edit "" {60, 136, 136, 12} style=00010080)",
         R"(4294967295 Static "Files of &type:" {8, 156, 50, 10} style=00000000)",
         R"(1136 ComboBox "" {60, 154, 136, 40} style=00010003)",
         R"(1 PushButton "&Open" {202, 135, 50, 14} style=00010001)",
         R"(2 PushButton "Cancel" {202, 153, 50, 14} style=00010000)",
     },
     {
         R"(1088 CStatic QLabel "" {12, 9, 366, 16} style=00000000)",
         R"(1120 CListBox QListWidget "" {12, 32, 366, 178} style=00210001)",
         R"(-1 CStatic QLabel "File &name:" {12, 224, 75, 16} style=00000000)",
         R"(1152 CEdit QLineEdit "" {90, 221, 204, 19} style=00010080)",
         R"(-1 CStatic QLabel "Files of &type:" {12, 253, 75, 16} style=00000000)",
         R"(1136 CComboBox QComboBox "" {90, 250, 204, 65} style=00010003)",
         R"(1 CButton QPushButton "&Open" {303, 219, 75, 22} style=00010001)",
         R"(2 CButton QPushButton "Cancel" {303, 248, 75, 22} style=00010000)",
     }},
    {"CProgressDlg",
     []() -> const DialogTemplate& { return CProgressDlg(0).GetTemplate(); },
     {
         R"(1010 Progress "" {10, 10, 180, 12} style=00800000)",
         R"(1011 Static " " {10, 30, 180, 10} style=00000000)",
     },
     {
         R"(1010 CProgressCtrl QProgressBar "" {15, 16, 270, 19} style=00800000)",
         R"(1011 CStatic QLabel " " {15, 48, 270, 16} style=00000000)",
     }},
    {"CMainFrame dialog bar",
     &CMainFrame::DialogBarTemplate,
     {
         R"(32968 PushButton "Auto" {14, 240, 62, 35} style=00000000)",
         R"(32969 PushButton "Tour" {76, 240, 62, 35} style=00000000)",
         R"(32970 PushButton "Video" {14, 275, 62, 35} style=00000000)",
         R"(32971 PushButton "Focus" {76, 275, 62, 35} style=00000000)",
         R"(32972 PushButton "Aux. 1" {14, 340, 62, 35} style=00000000)",
         R"(32973 PushButton "Aux. 2" {76, 340, 62, 35} style=00000000)",
         R"(32974 PushButton "Aux. 3" {14, 375, 62, 35} style=00000000)",
         R"(32975 PushButton "Aux. 4" {76, 375, 62, 35} style=00000000)",
         R"(32976 PushButton "Aux. 5" {14, 410, 62, 35} style=00000000)",
         R"(32977 PushButton "Aux. 6" {76, 410, 62, 35} style=00000000)",
         R"(32978 PushButton "Aux. 7" {14, 445, 62, 35} style=00000000)",
         R"(32979 PushButton "Aux. 8" {76, 445, 62, 35} style=00000000)",
     },
     {
         R"(32968 CButton QPushButton "Auto" {14, 240, 62, 35} style=00000000)",
         R"(32969 CButton QPushButton "Tour" {76, 240, 62, 35} style=00000000)",
         R"(32970 CButton QPushButton "Video" {14, 275, 62, 35} style=00000000)",
         R"(32971 CButton QPushButton "Focus" {76, 275, 62, 35} style=00000000)",
         R"(32972 CButton QPushButton "Aux. 1" {14, 340, 62, 35} style=00000000)",
         R"(32973 CButton QPushButton "Aux. 2" {76, 340, 62, 35} style=00000000)",
         R"(32974 CButton QPushButton "Aux. 3" {14, 375, 62, 35} style=00000000)",
         R"(32975 CButton QPushButton "Aux. 4" {76, 375, 62, 35} style=00000000)",
         R"(32976 CButton QPushButton "Aux. 5" {14, 410, 62, 35} style=00000000)",
         R"(32977 CButton QPushButton "Aux. 6" {76, 410, 62, 35} style=00000000)",
         R"(32978 CButton QPushButton "Aux. 7" {14, 445, 62, 35} style=00000000)",
         R"(32979 CButton QPushButton "Aux. 8" {76, 445, 62, 35} style=00000000)",
     }},
    {"CTopBar",
     &CTopBar::Template,
     {
         R"(1007 PushButton "Maps" {14, 20, 60, 35} style=00000000)",
         R"(1005 PushButton "Events" {82, 20, 60, 35} style=00000000)",
         R"(1006 PushButton "Monitor" {150, 20, 60, 35} style=00000000)",
         R"(1008 PushButton "Logout" {218, 20, 60, 35} style=00000000)",
         R"(1000 PushButton "Capture" {286, 20, 60, 35} style=00000000)",
         R"(1001 PushButton "View" {354, 20, 60, 35} style=00000000)",
         R"(1002 PushButton "Program" {422, 20, 60, 35} style=00000000)",
         R"(1003 PushButton "Pending" {490, 20, 60, 35} style=00000000)",
         R"(1004 PushButton "Help" {558, 20, 60, 35} style=00000000)",
         R"(2 PushButton "Cancel" {700, 0, 60, 14} style=00000000 hidden)",
         R"(1024 ComboBox "" {651, 31, 120, 70} style=00200003 hidden)",
     },
     {
         R"(1007 CButton QPushButton "Maps" {14, 20, 60, 35} style=00000000)",
         R"(1005 CButton QPushButton "Events" {82, 20, 60, 35} style=00000000)",
         R"(1006 CButton QPushButton "Monitor" {150, 20, 60, 35} style=00000000)",
         R"(1008 CButton QPushButton "Logout" {218, 20, 60, 35} style=00000000)",
         R"(1000 CButton QPushButton "Capture" {286, 20, 60, 35} style=00000000)",
         R"(1001 CButton QPushButton "View" {354, 20, 60, 35} style=00000000)",
         R"(1002 CButton QPushButton "Program" {422, 20, 60, 35} style=00000000)",
         R"(1003 CButton QPushButton "Pending" {490, 20, 60, 35} style=00000000)",
         R"(1004 CButton QPushButton "Help" {558, 20, 60, 35} style=00000000)",
         R"(2 CButton QPushButton "Cancel" {700, 0, 60, 14} style=00000000 hidden)",
         R"(1024 CComboBox QComboBox "" {651, 31, 120, 70} style=00200003 hidden)",
     }},
    {"CPresetPanel",
     &CPresetPanel::Template,
     {
         R"(1108 Static "Select &Preset" {4, 3, 68, 9} style=00000000)",
         R"(1103 ListBox "" {4, 13, 68, 74} style=00200181)",
         R"(1105 PushButton "&Set " {4, 90, 33, 13} style=08000000)",
         R"(217 PushButton "&Clear" {39, 90, 33, 13} style=08000000)",
         R"(1107 PushButton "Tour 1" {4, 106, 33, 13} style=08000000)",
         R"(1636 PushButton "&Focus" {39, 106, 33, 13} style=08000000)",
         R"(1517 PushButton "E&xit" {4, 137, 68, 13} style=00000000)",
         R"(1612 PushButton "S&et Title" {4, 122, 68, 13} style=00000000 hidden)",
         R"(1104 Static "&Dwell Time " {4, 90, 68, 9} style=00000000 hidden)",
         R"(1552 ListBox "" {4, 100, 68, 34} style=00200181 hidden)",
     },
     {
         R"(1108 CStatic QLabel "Select &Preset" {6, 4, 102, 14} style=00000000)",
         R"(1103 CListBox QListWidget "" {6, 21, 102, 120} style=00200181)",
         R"(1105 CButton QPushButton "&Set " {6, 146, 49, 21} style=08000000 disabled)",
         R"(217 CButton QPushButton "&Clear" {58, 146, 49, 21} style=08000000 disabled)",
         R"(1107 CButton QPushButton "Tour 1" {6, 172, 49, 21} style=08000000 disabled)",
         R"(1636 CButton QPushButton "&Focus" {58, 172, 49, 21} style=08000000 disabled)",
         R"(1517 CButton QPushButton "E&xit" {6, 222, 102, 21} style=00000000)",
         R"(1612 CButton QPushButton "S&et Title" {6, 198, 102, 21} style=00000000 hidden)",
         R"(1104 CStatic QLabel "&Dwell Time " {6, 146, 102, 14} style=00000000 hidden)",
         R"(1552 CListBox QListWidget "" {6, 162, 102, 55} style=00200181 hidden)",
     }},
    {"CLoginDlg",
     &CLoginDlg::Template,
     {
         R"(1512 Static "Name" {4, 4, 39, 9} style=00000000)",
         R"(230 Edit "" {4, 15, 39, 12} style=008100a0)",
         R"(2 PushButton "Cancel" {4, 36, 39, 14} style=00010000)",
         R"(1 PushButton "OK" {0, 0, 1, 1} style=00000001 hidden)",
     },
     {
         R"(1512 CStatic QLabel "Name" {6, 6, 58, 14} style=00000000)",
         R"(230 CEdit QLineEdit "" {6, 24, 58, 19} style=008100a0)",
         R"(2 CButton QPushButton "Cancel" {6, 58, 58, 22} style=00010000)",
         R"(1 CButton QPushButton "OK" {0, 0, 1, 1} style=00000001 hidden)",
     }},
    {"CNamePasswordDlg",
     &CNamePasswordDlg::Template,
     {
         R"(1502 Static "Name" {2, 1, 41, 9} style=00000000)",
         R"(230 Edit "" {2, 11, 41, 12} style=000100a0)",
         R"(1 PushButton "OK" {0, 0, 1, 1} style=00000001 hidden)",
         R"(2 PushButton "Cancel" {0, 0, 1, 1} style=00000000 hidden)",
     },
     {
         R"(1502 CStatic QLabel "Name" {3, 1, 61, 14} style=00000000)",
         R"(230 CEdit QLineEdit "" {3, 17, 61, 19} style=000100a0)",
         R"(1 CButton QPushButton "OK" {0, 0, 1, 1} style=00000001 hidden)",
         R"(2 CButton QPushButton "Cancel" {0, 0, 1, 1} style=00000000 hidden)",
     }},
    {"CActivityLogDlg",
     &CActivityLogDlg::Template,
     {
         R"(1553 ListBox "" {7, 7, 226, 128} style=00a10083)",
         R"(1596 CheckBox "&User Only" {7, 140, 80, 10} style=00010000)",
         R"(1042 CheckBox "&Month Only" {7, 154, 80, 10} style=00010000)",
         R"(1 PushButton "OK" {120, 152, 50, 14} style=00010001)",
         R"(2 PushButton "Cancel" {183, 152, 50, 14} style=00010000)",
     },
     {
         R"(1553 CListBox QListWidget "" {10, 11, 339, 208} style=00a10083)",
         R"(1596 CButton QCheckBox "&User Only" {10, 227, 120, 16} style=00010000)",
         R"(1042 CButton QCheckBox "&Month Only" {10, 250, 120, 16} style=00010000)",
         R"(1 CButton QPushButton "OK" {180, 247, 75, 22} style=00010001)",
         R"(2 CButton QPushButton "Cancel" {274, 247, 75, 22} style=00010000)",
     }},
    {"CEventsDlg",
     &CEventsDlg::Template,
     {
         R"(1554 Static "Date          Time            Event                                      Description" {7, 5, 416, 9} style=00000000)",
         R"(1553 ListBox "" {7, 15, 416, 150} style=00b10081)",
         R"(1555 Static "&Response" {7, 170, 60, 9} style=00000000)",
         R"(1556 Edit "" {7, 180, 300, 56} style=00a00844)",
         R"(1559 CheckBox "Alar&ms" {316, 172, 50, 10} style=00010000)",
         R"(203 CheckBox "&Capture" {316, 184, 50, 10} style=00010000)",
         R"(1085 CheckBox "Acce&ss" {316, 196, 50, 10} style=00010000)",
         R"(1081 CheckBox "Mem&o" {316, 208, 50, 10} style=00010000)",
         R"(1582 CheckBox "&All" {316, 220, 50, 10} style=00010000)",
         R"(1557 PushButton "&View" {373, 170, 50, 14} style=08010000)",
         R"(1583 PushButton "&Print" {373, 186, 50, 14} style=00010000)",
         R"(1584 PushButton "&Delete" {373, 202, 50, 14} style=08010000)",
         R"(1558 PushButton "M&emo" {373, 218, 50, 14} style=08010000)",
         R"(1 PushButton "Exit" {373, 241, 50, 14} style=00010001)",
         R"(1026 Progress "" {7, 243, 300, 10} style=00000000)",
     },
     {
         R"(1554 CStatic QLabel "Date          Time            Event                                      Description" {10, 8, 624, 14} style=00000000)",
         R"(1553 CListBox QListWidget "" {10, 24, 624, 243} style=00b10081)",
         R"(1555 CStatic QLabel "&Response" {10, 276, 90, 14} style=00000000)",
         R"(1556 CEdit QPlainTextEdit "" {10, 292, 450, 91} style=00a00844)",
         R"(1559 CButton QCheckBox "Alar&ms" {474, 279, 75, 16} style=00010000)",
         R"(203 CButton QCheckBox "&Capture" {474, 299, 75, 16} style=00010000)",
         R"(1085 CButton QCheckBox "Acce&ss" {474, 318, 75, 16} style=00010000)",
         R"(1081 CButton QCheckBox "Mem&o" {474, 338, 75, 16} style=00010000)",
         R"(1582 CButton QCheckBox "&All" {474, 357, 75, 16} style=00010000)",
         R"(1557 CButton QPushButton "&View" {559, 276, 75, 22} style=08010000 disabled)",
         R"(1583 CButton QPushButton "&Print" {559, 302, 75, 22} style=00010000)",
         R"(1584 CButton QPushButton "&Delete" {559, 328, 75, 22} style=08010000 disabled)",
         R"(1558 CButton QPushButton "M&emo" {559, 354, 75, 22} style=08010000 disabled)",
         R"(1 CButton QPushButton "Exit" {559, 391, 75, 22} style=00010001)",
         R"(1026 CProgressCtrl QProgressBar "" {10, 394, 450, 16} style=00000000)",
     }},
};

// Holds each template to its lines twice. The first comparison only reads the template's fields;
// the second builds a dialog from it and asks the resulting widgets. A mismatch in the second
// alone therefore points to the way dialogs are built, while a changed control usually shows in
// both. BuiltRows builds a plain CDialog from the template, not the dialog's own class, so what
// such a class does to its controls while it starts up does not appear here. A deliberate change
// to a template needs both of its lists brought up to date, and a template without an entry in
// kCases is not checked.
TEST(TemplateControlsTest, EveryTemplateKeepsItsControlsAsWrittenAndAsBuilt) {
    // Qt needs its application object before the first widget is constructed. Both the dialogs
    // made inside `get` and the one BuiltRows creates come later than this call, so it has to stay
    // ahead of the loop.
    mor::afx::test::EnsureQtApp();
    // Taken by reference, as a copy would duplicate the function and both lists of strings. The
    // expectations below do not stop the test when they fail, so one run reports every template
    // that differs and not just the first.
    for (const Case& c : kCases) {
        // Adds the entry's name to any failure reported until the end of this turn of the loop.
        // Without it, a mismatch in a line such as the "Cancel" button's, which several templates
        // have, would not tell which template to look at.
        SCOPED_TRACE(c.name);
        // Called once for each entry, so that both comparisons look at the same template.
        const DialogTemplate& t = c.get();
        // Compares the number of lines, their order and their full text. A control that is added,
        // removed or moved in the list fails here even when the other controls are unchanged, and
        // so does a change of a single style bit.
        EXPECT_EQ(mor::test::TemplateRows(t), c.written);
        // Runs even when the comparison above failed. If the dialog cannot be created, BuiltRows
        // returns no lines, and since no entry has an empty `built`, that shows as a mismatch. The
        // visible bit is masked out of the style before it is printed; "hidden" and "disabled" are
        // asked of the widget itself. So button 1105 of CPresetPanel, written with style 08000000,
        // must not only keep that number but also come out as a widget that is really disabled.
        EXPECT_EQ(mor::test::BuiltRows(t), c.built);
    }
}

} // namespace
