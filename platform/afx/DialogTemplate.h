#pragma once
// A dialog template is data, kept beside its dialog class like a resource script:
//
//     static const DialogTemplate kTemplate{
//         .id = 2526, .caption = "New User", .cx = 260, .cy = 200,
//         .controls = {
//             {.id = 332, .kind = ControlKind::Edit, .x = 60, .y = 10, .cx = 80, .cy = 12,
//              .style = ES_AUTOHSCROLL | WS_TABSTOP},
//             {.id = IDOK, .kind = ControlKind::PushButton, .text = "OK", .x = 200, .y = 10,
//              .cx = 50, .cy = 14, .style = BS_DEFPUSHBUTTON},
//         }};
//
// Rectangles are in dialog units unless the template says pixels. Controls are created in
// order, which is also the tab order; WS_GROUP starts a new group of radio buttons.
//
// A dialog that is a window of its own stands where its template puts it, before it is shown
// (so a window manager keeps it there): at (x, y) on the screen with DS_ABSALIGN, else at
// (x, y) from the top-left of its owner's client area; DS_CENTER centres it over its owner
// (over the screen without one). Without WS_CAPTION it has no title bar and no frame from the
// window manager; WS_EX_TOOLWINDOW makes it a tool window, kept above its owner and out of
// the task bar.

#include "platform/afx/AfxTypes.h"

#include <string>
#include <vector>

enum class ControlKind {
    None = 0,
    PushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    BitmapButton, // a push button showing the bitmap whose number is in `image`
    Static,
    Picture, // a static showing a bitmap (`image`) or a frame
    Edit,
    ComboBox,
    ListBox,
    ScrollBar,
    Spin,
    Progress,
    ListView,
    DateTime,
};

enum class TemplateUnits { None = 0, DialogUnits, Pixels };

struct DialogControl {
    UINT id = 0;
    ControlKind kind = ControlKind::None;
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
};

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
