#pragma once
// A form's template is data, kept beside the form's class, one control per line, in twips as
// the kit measures (15 twips a pixel), captions by text number:
//
//     const VbFormTemplate kFrmInfo{
//         .name = "frmInfo", .captionText = 6197, .width = 3210, .height = 1200,
//         .border = VbBorderStyle::FixedSingle, .controlBox = true,
//         .startUp = VbStartUpPosition::CenterOwner,
//         .controls = {
//             VbLabelLine("lblWait", {120, 120, 2900, 255}, 6198),
//             VbAnimationLine("Animation1", {120, 420, 2900, 360}),
//             VbOptionLine("optMode", 0, {120, 800, 1200, 255}, 6001),   // control array
//             VbOptionLine("optMode", 1, {1400, 800, 1200, 255}, 6002),
//         }};
//
// The rectangle is {left, top, width, height} in twips inside the form's client area; the
// form's own width and height are its client size. A control array is lines of one name with
// their indexes. A caption with a text number is looked up when the form loads; one without
// uses its literal text.

#include <cstdint>
#include <string>
#include <vector>

namespace mor::vb {

inline constexpr int kTwipsPerPixel = 15;
constexpr int TwipsToPixels(int twips) {
    return twips / kTwipsPerPixel;
}
constexpr int PixelsToTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}

enum class VbControlKind {
    None = 0,
    Label,
    CommandButton,
    TextBox,
    CheckBox,
    OptionButton,
    Frame,
    PictureBox,
    Timer,
    Animation,
    FlexGrid,
    ListView,
    ProgressBar,
    MonthView,
    UpDown,
    CheckList,
    ComboBox,
    HScrollBar,
    ListBox,
    Toolbar,
};
const char* VbControlKindName(VbControlKind kind);

struct VbTwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

inline constexpr int kTextBoxMultiLine = 1;
// A list view's style, bits: a check box in front of each row; several rows selected at once.
inline constexpr int kListViewCheckBoxes = 1;
inline constexpr int kListViewMultiSelect = 2;

struct VbControlLine {
    VbControlKind kind = VbControlKind::None;
    std::string name;
    // Index in its control array; -1 for a control that is not in one.
    int index = -1;
    VbTwipsRect rect;
    // The caption's text number; 0: the literal caption.
    int captionText = 0;
    std::string caption;
    // A timer's interval in ms (0: not running), and whether it starts enabled.
    int intervalMs = 0;
    bool enabled = true;
    bool visible = true;
    // An up-down's buddy, by name (a control of the same form, made before it).
    std::string buddy = {};
    // A combo box's style: 0 drop-down combo, 2 drop-down list. A text box's: 0 one line,
    // kTextBoxMultiLine several lines with both scroll bars. A list view's: 0, or
    // kListViewCheckBoxes and kListViewMultiSelect.
    int style = 0;
    // A picture box placed inside another picture box of the form (made before it), by name;
    // its rectangle is then in that picture's client area. Empty: on the form.
    std::string container = {};
    // A text box's MaxLength: the most characters a person can type into it, one line or
    // several; 0: no limit of its own.
    int maxLength = 0;
};

VbControlLine VbLabelLine(std::string name, VbTwipsRect rect, int captionText);
VbControlLine VbButtonLine(std::string name, VbTwipsRect rect, int captionText);
VbControlLine VbTextBoxLine(std::string name, VbTwipsRect rect);
VbControlLine VbCheckLine(std::string name, VbTwipsRect rect, int captionText);
VbControlLine VbOptionLine(std::string name, int index, VbTwipsRect rect, int captionText);
VbControlLine VbFrameLine(std::string name, VbTwipsRect rect, int captionText);
VbControlLine VbPictureLine(std::string name, VbTwipsRect rect);
VbControlLine VbTimerLine(std::string name, int intervalMs, bool enabled);
VbControlLine VbAnimationLine(std::string name, VbTwipsRect rect);
VbControlLine VbFlexGridLine(std::string name, VbTwipsRect rect);
VbControlLine VbListViewLine(std::string name, VbTwipsRect rect);
VbControlLine VbProgressBarLine(std::string name, VbTwipsRect rect);
VbControlLine VbMonthViewLine(std::string name, VbTwipsRect rect);
VbControlLine VbUpDownLine(std::string name, VbTwipsRect rect, std::string buddy);
VbControlLine VbCheckListLine(std::string name, VbTwipsRect rect);
// `index` -1: not in a control array.
VbControlLine VbComboLine(std::string name, int index, VbTwipsRect rect, int style);
VbControlLine VbTextBoxLine(std::string name, int index, VbTwipsRect rect);
VbControlLine VbHScrollLine(std::string name, VbTwipsRect rect);
// The line made hidden at load, and the line with a literal caption instead of a text number.
VbControlLine VbHidden(VbControlLine line);
VbControlLine VbLiteral(VbControlLine line, std::string caption);
// The text box line with a MaxLength.
VbControlLine VbMaxLength(VbControlLine line, int maxLength);
VbControlLine VbListBoxLine(std::string name, VbTwipsRect rect);
// A tool bar; its buttons are added by code once the form loads.
VbControlLine VbToolbarLine(std::string name, VbTwipsRect rect);
// `index` -1: not in a control array; `container`: the picture box it sits in ("" the form).
VbControlLine VbPictureLine(std::string name, int index, VbTwipsRect rect, std::string container);
VbControlLine VbLabelLine(std::string name, int index, VbTwipsRect rect, int captionText);

enum class VbBorderStyle {
    None = 0,
    FixedSingle = 1,
    Sizable = 2,
    FixedDialog = 3,
    FixedToolWindow = 4,
    SizableToolWindow = 5,
};

enum class VbStartUpPosition {
    Manual = 0,
    CenterOwner = 1,
    CenterScreen = 2,
    WindowsDefault = 3,
};

struct VbFormTemplate {
    std::string name;
    int captionText = 0;
    std::string caption = {};
    // Client size and, for a manual start, the place on the screen; twips.
    int width = 4800;
    int height = 3600;
    int left = 0;
    int top = 0;
    VbBorderStyle border = VbBorderStyle::Sizable;
    // The title bar's close box and system menu.
    bool controlBox = true;
    bool minButton = true;
    bool maxButton = true;
    VbStartUpPosition startUp = VbStartUpPosition::WindowsDefault;
    std::vector<VbControlLine> controls = {};
    // The command buttons the keys press, by name ("" none): Enter presses the default button
    // (drawn as such) unless the focus is on another command button, which Enter presses
    // instead; Esc presses the cancel button. A disabled or hidden button is not pressed.
    std::string defaultButton = {};
    std::string cancelButton = {};
};

} // namespace mor::vb
