#pragma once
// A dialog template is data, kept beside its dialog class like a resource script, one control
// per line:
//
//     static const DialogTemplate kTemplate{
//         .id = 2526, .caption = "New User", .cx = 260, .cy = 200,
//         .controls = {
//             Static(IDC_LABEL, "Name", {10, 12, 45, 9}),
//             Edit(IDC_NAME, {60, 10, 80, 12}, ES_AUTOHSCROLL | WS_TABSTOP),
//             Combo(IDC_LEVEL, {60, 26, 80, 60}, CBS_DROPDOWNLIST).Items({"Low", "High"}),
//             PushButton(IDOK, "OK", {200, 10, 50, 14}, BS_DEFPUSHBUTTON),
//         }};
//
// Rectangles are {x, y, cx, cy}, in dialog units unless the template says pixels. A helper
// adds nothing to the style it is given. Controls are created in order, which is also the tab
// order; WS_GROUP starts a new group of radio buttons.
//
// A dialog that is a window of its own stands where its template puts it, before it is shown
// (so a window manager keeps it there): at (x, y) on the screen with DS_ABSALIGN, else at
// (x, y) from the top-left of its owner's client area; DS_CENTER centres it over its owner
// (over the screen without one). Without WS_CAPTION it has no title bar and no frame from the
// window manager; WS_EX_TOOLWINDOW makes it a tool window, kept above its owner and out of
// the task bar. WS_EX_NOACTIVATE keeps it from ever becoming the active window: a click on it
// leaves the keyboard with the window that had it.

#include "platform/afx/AfxTypes.h"

#include <string>
#include <vector>

// A kind of control: its name and how its widget and its wrapper are made. Each kind is one
// entry defined beside its wrapper class (qt/Controls.h), with its helper below.
struct ControlKind;
// The kind's name as tests and reports show it ("PushButton", "Edit"); "None" for none.
const char* ControlKindName(const ControlKind* kind);

struct ControlRect {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
};

struct DialogControl {
    UINT id = 0;
    const ControlKind* kind = nullptr;
    std::string text;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    DWORD style = 0;
    // Initial entries of a list or combo box.
    std::vector<std::string> items = {};
    // Bitmap resource number of a bitmap button or picture.
    UINT image = 0;
    // Created hidden (the template's "NOT WS_VISIBLE").
    bool hidden = false;
    // The class identifier of an ActiveX control.
    std::string classId = {};

    // The rarer parts, chained so that a control stays one line.
    DialogControl Items(std::vector<std::string> entries) const;
    DialogControl Hidden() const;
};

// One helper per kind of control: id, text (for the kinds that show one), rectangle, style.
DialogControl Static(UINT id, const std::string& text, ControlRect rect, DWORD style = 0);
DialogControl Picture(UINT id, UINT image, ControlRect rect, DWORD style = 0);
DialogControl PushButton(UINT id, const std::string& text, ControlRect rect, DWORD style = 0);
DialogControl BitmapButton(UINT id, UINT image, ControlRect rect, DWORD style = 0);
DialogControl Check(UINT id, const std::string& text, ControlRect rect, DWORD style = 0);
DialogControl Radio(UINT id, const std::string& text, ControlRect rect, DWORD style = 0);
DialogControl Group(UINT id, const std::string& text, ControlRect rect, DWORD style = 0);
DialogControl Edit(UINT id, ControlRect rect, DWORD style = 0);
DialogControl Combo(UINT id, ControlRect rect, DWORD style = 0);
DialogControl List(UINT id, ControlRect rect, DWORD style = 0);
DialogControl ListView(UINT id, ControlRect rect, DWORD style = 0);
DialogControl Spin(UINT id, ControlRect rect, DWORD style = 0);
DialogControl Scroll(UINT id, ControlRect rect, DWORD style = 0);
DialogControl DateTime(UINT id, ControlRect rect, DWORD style = 0);
DialogControl Progress(UINT id, ControlRect rect, DWORD style = 0);
// A hosted control by its class identifier ("{8E27C92B-1264-101C-8A2F-040224009C02}").
DialogControl ActiveX(UINT id, const std::string& classId, ControlRect rect, DWORD style = 0);

enum class TemplateUnits { None = 0, DialogUnits, Pixels };

struct DialogTemplate {
    UINT id = 0;
    std::string caption;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    TemplateUnits units = TemplateUnits::DialogUnits;
    std::vector<DialogControl> controls = {};
    std::string fontName = "MS Sans Serif";
    int fontPoints = 8;
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    DWORD exStyle = 0;
    // A modeless dialog that Create leaves hidden until it is shown (the template's "NOT
    // WS_VISIBLE"); without it Create shows the dialog at once.
    bool hidden = false;
};

// Dialog units to pixels, with the base units of the dialog font.
constexpr int kDialogBaseUnitX = 6;
constexpr int kDialogBaseUnitY = 13;
constexpr int DialogUnitsToPixelsX(int units) {
    return units * kDialogBaseUnitX / 4;
}
constexpr int DialogUnitsToPixelsY(int units) {
    return units * kDialogBaseUnitY / 8;
}
