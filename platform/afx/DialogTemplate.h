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
    int cx = 0;
    int cy = 0;
    TemplateUnits units = TemplateUnits::DialogUnits;
    std::vector<DialogControl> controls = {};
    std::string fontName = "MS Sans Serif";
    int fontPoints = 8;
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
