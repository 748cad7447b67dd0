/*
 * Gives the program the platform's vocabulary of integer types, message and style numbers and
 * notification structures, none of which holds state. Two 16-bit values travel in one message
 * parameter: MAKELPARAM packs a pair of coordinates and GET_X_LPARAM and GET_Y_LPARAM take them
 * out with their signs, while MAKEWPARAM, LOWORD and HIWORD do the same for unsigned halves. Each
 * notification structure begins with an NMHDR, so a handler reads the code first and then knows
 * which larger structure it holds. Many families reuse the same small numbers, so a value has a
 * meaning only together with its message or control.
 */
#pragma once
// The framework's plain types and the message, button, style and flag numbers that the console
// relies on. Values are the platform's own so that numbers written in the console (WM_USER + 2,
// IDOK, MB_YESNO) mean what they always meant.

#include <cstdint>

using BOOL = int;
using UINT = unsigned int;
using LONG = long;
using ULONG = unsigned long;
using DWORD = uint32_t;
using WORD = uint16_t;
using BYTE = uint8_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using DWORD_PTR = uintptr_t;
using UINT_PTR = uintptr_t;
using COLORREF = uint32_t;

#ifndef TRUE
// Guarded because another header may define the macro first, and a second definition would clash.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Window handle: an id that any thread may hold and post to; it never points at memory.
struct HWND__;
using HWND = HWND__*;
// Pictures from the resource table (icons, cursors, bitmaps).
struct AfxImage;
using HICON = const AfxImage*;
using HCURSOR = const AfxImage*;
using HBITMAP = const AfxImage*;

// Red sits in the lowest byte, so RGB(255, 128, 0) is 0x000080FF, the reverse of the usual
// 0xRRGGBB order. Each part is masked to eight bits, so 256 becomes 0 instead of spilling into the
// next colour. The top byte stays zero, which keeps every result distinct from CLR_DEFAULT.
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// A colour that is none of the palette's: "the control's own colour".
constexpr COLORREF CLR_DEFAULT = 0xFF000000;
// CLR_DEFAULT splits into 0, 0, 0 like black, so test for it before taking a colour apart.
constexpr int GetRValue(COLORREF c) {
    return static_cast<int>(c & 0xFF);
}
// For 0x000080FF the shift leaves 0x80, so the result is 128.
constexpr int GetGValue(COLORREF c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
// The mask matters here: without it the top byte of CLR_DEFAULT would end up in the blue value.
constexpr int GetBValue(COLORREF c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
// The result is unsigned, so a packed -5 reads as 65531; use GET_X_LPARAM for coordinates.
constexpr WORD LOWORD(uintptr_t v) {
    return static_cast<WORD>(v & 0xFFFF);
}
// Takes bits 16 to 31, not the upper half of a 64-bit value. A WM_COMMAND wParam of 0x0300000A
// gives 0x0300, which is EN_CHANGE, from control 10.
constexpr WORD HIWORD(uintptr_t v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
// Both halves are cut to 16 bits first, so an oversized low part cannot disturb the high one:
// MAKEWPARAM(10, EN_CHANGE) is 0x0300000A.
constexpr WPARAM MAKEWPARAM(unsigned low, unsigned high) {
    return static_cast<WPARAM>((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}
// Works in unsigned so that shifting a negative coordinate is well defined: MAKELPARAM(-5, 20) is
// 0x0014FFFB. A coordinate survives the trip only within -32768 to 32767.
constexpr LPARAM MAKELPARAM(int low, int high) {
    return static_cast<LPARAM>((static_cast<unsigned>(low) & 0xFFFF) |
                               ((static_cast<unsigned>(high) & 0xFFFF) << 16));
}
// Signed coordinates packed into an LPARAM (mouse messages).
constexpr int GET_X_LPARAM(LPARAM lp) {
    // The int16_t cast restores the sign: 0xFFFB becomes -5. Points left of the window's origin
    // occur while the mouse is captured.
    return static_cast<int16_t>(lp & 0xFFFF);
}
constexpr int GET_Y_LPARAM(LPARAM lp) {
    // The mask drops whatever the shift brought in from above, and the cast then takes the sign
    // from bit 15 of the half: 0x0014FFFB gives 20.
    return static_cast<int16_t>((lp >> 16) & 0xFFFF);
}

// The weekday stands between month and day, which matters when the fields are initialised by
// position: month 5, weekday 2, day 7 is Tuesday, 7 May. The all-zero default is no valid date,
// since months and days count from 1.
struct SYSTEMTIME {
    // The full year, not an offset from 1900 as in the C library's tm_year.
    WORD wYear = 0;
    // January is 1, unlike the zero-based tm_mon.
    WORD wMonth = 0;
    // Sunday is 0 and Saturday 6.
    WORD wDayOfWeek = 0;
    WORD wDay = 0;
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
};

// Window messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
// The lParam is the address of a structure that begins with NMHDR. It must be sent and not posted,
// since the structure commonly lives on the sender's stack.
constexpr UINT WM_NOTIFY = 0x004E;
// The non-client area: the caption and the frame around the client area.
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
// Carries the virtual key, whereas WM_CHAR carries the character it makes: the A key is 0x41 here
// with or without Shift, but 0x41 or 0x61 there.
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_INITDIALOG = 0x0110;
// The id and the notification code share the wParam, 16 bits each, so an id above 0xFFFF does not
// arrive whole.
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_ENTERIDLE = 0x0121;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// The turn is a signed number in the high word of wParam. HIWORD alone gives 65416 for a notch of
// -120, so it has to be cast to a signed 16-bit type.
constexpr UINT WM_MOUSEWHEEL = 0x020A;
// To the window that held the mouse capture when it goes (lParam: the new holder, or 0).
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_DROPFILES = 0x0233;
// The framework's own: sent to bars on the first idle pass so they update their command UI.
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;
// Messages private to a window class count up from here, so WM_USER + 2 is 0x0402. Another class
// may use the same number for something else, so such a message must go to the window that defines
// it.
constexpr UINT WM_USER = 0x0400;
// Lies clear of the private range: the offsets 0 to 0x7BFF above WM_USER end at 0x7FFF.
constexpr UINT WM_APP = 0x8000;

// WM_ENTERIDLE sources.
constexpr WPARAM MSGF_DIALOGBOX = 0;
constexpr WPARAM MSGF_MENU = 2;

// WM_MOUSEACTIVATE answers.
constexpr int MA_ACTIVATE = 1;
// The two answers ending in EAT swallow the click that caused the activation, so the control under
// the mouse does not see it.
constexpr int MA_ACTIVATEANDEAT = 2;
constexpr int MA_NOACTIVATE = 3;
constexpr int MA_NOACTIVATEANDEAT = 4;

// WM_NCHITTEST answers.
constexpr UINT HTNOWHERE = 0;
constexpr UINT HTCLIENT = 1;
constexpr UINT HTCAPTION = 2;
constexpr UINT HTBORDER = 18;

// Mouse key flags.
constexpr UINT MK_LBUTTON = 0x0001;
// The key flags are single bits and combine: a left drag with Ctrl held is 0x0009.
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;

// Virtual keys.
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
// This is the Alt key.
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
// Page Up; VK_NEXT is Page Down.
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
// The ten digits follow one another, so the digit is the key minus this value: 0x67 is the pad's
// 7.
constexpr UINT VK_NUMPAD0 = 0x60;
// The other function keys are reached by adding: VK_F1 + 5 is F6.
constexpr UINT VK_F1 = 0x70;

// Dialog results and standard control ids.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
// Labels that no code needs to find can share this id. As a UINT it is 0xFFFFFFFF, which becomes
// 0xFFFF when packed into a WPARAM.
constexpr UINT IDC_STATIC = static_cast<UINT>(-1);
// Because 0 marks a separator, no real command can have the id 0.
constexpr UINT ID_SEPARATOR = 0;

// Message box styles.
constexpr UINT MB_OK = 0x00000000;
// The button sets are numbers, not flags: MB_OKCANCEL | MB_ABORTRETRYIGNORE would be 3, which is
// MB_YESNOCANCEL.
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
// Cuts out the button set before it is compared: MB_YESNO | MB_ICONQUESTION is 0x24, and the mask
// leaves 4.
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
// Contains the bits of both MB_ICONHAND and MB_ICONQUESTION, so an icon has to be compared under
// MB_ICONMASK, not tested bit by bit.
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
// Makes the second button the default, so a stray Enter in an MB_YESNO box means No.
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
// Shows the window without activating it, so the user's typing stays where it was.
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
// The SWP_NO flags name the arguments to ignore. SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER leaves
// place, size and stacking alone, for a call that only shows or hides.
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// This is WS_BORDER | WS_DLGFRAME, so a test for a caption must compare (style & WS_CAPTION) with
// WS_CAPTION; a non-zero result alone may mean just a border.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP. On a frame it means the
// caption's button, on a dialog's control the start of a group.
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// Works out to 0x00CF0000.
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// Extended styles belong in a word of their own: WS_EX_NOACTIVATE has the same value as
// WS_DISABLED, so mixing the two kinds would disable the window.
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;

// Dialog template styles.
constexpr DWORD DS_ABSALIGN = 0x0001;
// The low 16 bits of a style belong to the window's class: 0x0080 is DS_MODALFRAME here, BS_BITMAP
// on a button, SS_NOPREFIX on a static and ES_AUTOHSCROLL on an edit.
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_CENTER = 0x0800;

// Window class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
// Without this style a quick second press arrives as another WM_LBUTTONDOWN; with it, as
// WM_LBUTTONDBLCLK instead.
constexpr UINT CS_DBLCLKS = 0x0008;

// Button styles and states.
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_CHECKBOX = 0x0002;
// The AUTO kinds change their own check state on a click; the plain ones leave that to the
// parent's handler.
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_RADIOBUTTON = 0x0004;
constexpr DWORD BS_3STATE = 0x0005;
constexpr DWORD BS_AUTO3STATE = 0x0006;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD BS_OWNERDRAW = 0x000B;
// Button kinds are numbers, not flags: BS_AUTOCHECKBOX (3) contains the bits of BS_CHECKBOX (2).
// Mask with this first and then compare for equality.
constexpr DWORD BS_TYPEMASK = 0x000F;
constexpr DWORD BS_BITMAP = 0x0080;
constexpr DWORD BS_PUSHLIKE = 0x1000;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
// Non-zero like BST_CHECKED, so a three-state box has to be compared with BST_CHECKED and not used
// as a truth value.
constexpr int BST_INDETERMINATE = 2;

// Static styles.
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_BLACKFRAME = 0x0007;
constexpr DWORD SS_BITMAP = 0x000E;
// One bit wider than the button mask. SS_ICON (3) is a kind of its own, not SS_CENTER and SS_RIGHT
// together.
constexpr DWORD SS_TYPEMASK = 0x001F;
// Shows an ampersand as it is instead of underlining the next letter, which matters for text taken
// from data, such as file names.
constexpr DWORD SS_NOPREFIX = 0x0080;
// Without this style a static control sends no STN_CLICKED.
constexpr DWORD SS_NOTIFY = 0x0100;
constexpr DWORD SS_SUNKEN = 0x1000;

// Edit styles.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;
// In a dialog's multi-line edit, Enter then starts a new line instead of pressing the default
// button.
constexpr DWORD ES_WANTRETURN = 0x1000;
// Restricts typing to digits, so a minus sign or decimal point cannot be typed. The value still
// needs a range check.
constexpr DWORD ES_NUMBER = 0x2000;

// Combo box styles.
constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
// Equals CBS_SIMPLE | CBS_DROPDOWN, so the kind must be compared on both bits; testing for
// CBS_DROPDOWN alone also matches this one.
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
// In a sorted box an item's index does not follow from the order of adding.
constexpr DWORD CBS_SORT = 0x0100;

// List box styles.
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_USETABSTOPS = 0x0080;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
constexpr DWORD LBS_NOSEL = 0x4000;

// Scroll bar styles and codes.
constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr UINT SB_LINEUP = 0;
// Left and right reuse the numbers of up and down; whether WM_HSCROLL or WM_VSCROLL brought the
// code tells them apart.
constexpr UINT SB_LINELEFT = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_LINERIGHT = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGELEFT = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_PAGERIGHT = 3;
constexpr UINT SB_THUMBPOSITION = 4;
// Arrives repeatedly while the thumb is dragged, whereas SB_THUMBPOSITION comes when it is let go,
// so costly work suits the latter.
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_ENDSCROLL = 8;

// Up-down (spin) styles.
constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
// Takes the window before it in the stacking order as its buddy, so the edit must come directly
// before the spin in the template.
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_HORZ = 0x0040;

// List view styles.
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_EDITLABELS = 0x0200;
// The list stores no cell text and asks for it through LVN_GETDISPINFO, so its owner must keep the
// item count in step with the data.
constexpr DWORD LVS_OWNERDATA = 0x1000;
// A flag for setting the item count, not a style, although it has the value of LVS_REPORT.
constexpr DWORD LVSICF_NOINVALIDATEALL = 0x0001;
constexpr UINT LVIF_TEXT = 0x0001;
constexpr DWORD LVS_NOSORTHEADER = 0x8000;
constexpr DWORD LVS_EX_GRIDLINES = 0x0001;
constexpr DWORD LVS_EX_TRACKSELECT = 0x0008;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr int LVNI_ALL = 0x0000;
constexpr int LVNI_SELECTED = 0x0002;
constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;

// Date-time picker styles.
constexpr DWORD DTS_SHORTDATEFORMAT = 0x0000;
constexpr DWORD DTS_UPDOWN = 0x0001;
constexpr DWORD DTS_LONGDATEFORMAT = 0x0004;
// Contains the DTS_UPDOWN bit (9 is 8 + 1), so a test for that style also matches a time picker.
constexpr DWORD DTS_TIMEFORMAT = 0x0009;

// Progress styles.
constexpr DWORD PBS_SMOOTH = 0x01;
constexpr DWORD PBS_VERTICAL = 0x04;

// Control notifications: WM_COMMAND codes.
constexpr int BN_CLICKED = 0;
constexpr int BN_DOUBLECLICKED = 5;
constexpr int EN_SETFOCUS = 0x0100;
constexpr int EN_KILLFOCUS = 0x0200;
constexpr int EN_CHANGE = 0x0300;
constexpr int EN_UPDATE = 0x0400;
constexpr int EN_MAXTEXT = 0x0501;
// Codes are unique only within one kind of control: 1 is also LBN_SELCHANGE, and 5 is
// BN_DOUBLECLICKED, CBN_EDITCHANGE or LBN_KILLFOCUS. A handler has to know the control as well.
constexpr int CBN_SELCHANGE = 1;
constexpr int CBN_DBLCLK = 2;
constexpr int CBN_SETFOCUS = 3;
constexpr int CBN_KILLFOCUS = 4;
constexpr int CBN_EDITCHANGE = 5;
constexpr int CBN_EDITUPDATE = 6;
constexpr int CBN_DROPDOWN = 7;
constexpr int CBN_CLOSEUP = 8;
constexpr int CBN_SELENDOK = 9;
constexpr int CBN_SELENDCANCEL = 10;
constexpr int LBN_SELCHANGE = 1;
constexpr int LBN_DBLCLK = 2;
constexpr int LBN_SELCANCEL = 3;
constexpr int LBN_SETFOCUS = 4;
constexpr int LBN_KILLFOCUS = 5;
constexpr int STN_CLICKED = 0;
// WM_NOTIFY codes.
constexpr int NM_CLICK = -2;
// These codes are negative and so cannot be mistaken for the WM_COMMAND codes above, which are
// zero or more.
constexpr int NM_DBLCLK = -3;
constexpr int NM_RCLICK = -5;
constexpr int UDN_DELTAPOS = -722;
constexpr int LVN_ITEMCHANGED = -101;
constexpr int LVN_BEGINLABELEDIT = -105;
constexpr int LVN_ENDLABELEDIT = -106;
constexpr int LVN_COLUMNCLICK = -108;
constexpr int LVN_KEYDOWN = -155;
constexpr int LVN_ODCACHEHINT = -113;
constexpr int LVN_GETDISPINFO = -150;
constexpr int LVN_ODFINDITEM = -152;
constexpr int DTN_DATETIMECHANGE = -759;
constexpr int TTN_NEEDTEXT = -520;

// Command routing codes.
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

// List and combo results.
constexpr int LB_ERR = -1;
constexpr int LB_OKAY = 0;
// Indexes count from 0, so -1 can stand for no selection; test for it before using a result as an
// index.
constexpr int CB_ERR = -1;
constexpr int CB_OKAY = 0;

// Menu flags.
constexpr UINT MF_BYCOMMAND = 0x0000;
// The number given is then a zero-based place in the menu, in which separators count too.
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000;
// Zero cannot be tested with &; an item is enabled when neither MF_GRAYED nor MF_DISABLED is set.
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_CENTERALIGN = 0x0004;
// The chosen id comes back as the call's result instead of as a WM_COMMAND, with 0 for no choice.
constexpr UINT TPM_RETURNCMD = 0x0100;

// Sounds for MessageBeep.
constexpr UINT MB_BEEP = 0xFFFFFFFF;

// Device context: background modes, text alignment, DrawText flags, raster operations.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
// Contains the TA_RIGHT bit, as TA_BASELINE contains TA_BOTTOM. Mask with 6 for the horizontal
// part and with 24 for the vertical, then compare.
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
// Takes effect only together with DT_SINGLELINE.
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
// Measures the text and adjusts the rectangle without drawing, so a second call has to draw it.
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
// An exclusive or, so the same copy made twice restores the destination.
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
constexpr int R2_NOT = 6;
// Drawing the same line twice removes it, which suits outlines that follow the mouse.
constexpr int R2_XORPEN = 7;
constexpr int R2_COPYPEN = 13;
constexpr int MM_TEXT = 1;

// Pens, brushes, fonts and stock objects.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DEFAULT_PITCH = 0;
// Pitch fills the low bits and the family the high ones, so they join in one byte: FIXED_PITCH |
// FF_MODERN is 0x31.
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
// A shape drawn with it is only an outline; what lies inside stays.
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;

// GetDeviceCaps and GetSystemMetrics indexes.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
// Dots per inch, for turning points into pixels: 10 points at 96 are 10 * 96 / 72, about 13.
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
// The whole sheet in device units, whereas HORZRES covers only the printable width.
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CYMENU = 15;

// Standard cursors and icons (LoadStandardCursor).
constexpr UINT IDC_ARROW = 32512;
constexpr UINT IDC_IBEAM = 32513;
constexpr UINT IDC_WAIT = 32514;
constexpr UINT IDC_CROSS = 32515;
constexpr UINT IDC_SIZEALL = 32646;
constexpr UINT IDC_HAND = 32649;

// Control bar styles and ids.
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
constexpr DWORD CBRS_BORDER_TOP = 0x0200;
constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_SIZE_FIXED = 0x0004;
// The border goes on the side that faces the window's contents: a bar at the top has its line at
// the bottom, 0x2800 in all.
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_POPOUT = 0x0200;
constexpr UINT SBPS_DISABLED = 0x04000000;
constexpr UINT SBPS_STRETCH = 0x08000000;
constexpr UINT TBBS_BUTTON = 0x0000;
constexpr UINT TBBS_SEPARATOR = 0x0001;
constexpr UINT TBBS_CHECKBOX = 0x0002;
// States start above the styles, so one word holds both: a checked check button is 0x0102.
constexpr UINT TBBS_CHECKED = 0x0100;
constexpr UINT TBBS_PRESSED = 0x0200;
constexpr UINT TBBS_DISABLED = 0x0400;
constexpr UINT TBBS_WRAPPED = 0x10000;

// Property sheet wizard buttons.
constexpr DWORD PSWIZB_BACK = 0x01;
constexpr DWORD PSWIZB_NEXT = 0x02;
constexpr DWORD PSWIZB_FINISH = 0x04;
constexpr DWORD PSWIZB_DISABLEDFINISH = 0x08;
constexpr int ID_WIZBACK = 0x3023;
constexpr int ID_WIZNEXT = 0x3024;
constexpr int ID_WIZFINISH = 0x3025;
constexpr int ID_APPLY_NOW = 0x3021;

// Framework command and string ids.
constexpr UINT ID_FILE_NEW = 0xE100;
// The framework's ids start at 0xE000, so a program's own commands, such as 32777 (0x8009), stay
// below them.
constexpr UINT ID_FILE_OPEN = 0xE101;
constexpr UINT ID_FILE_CLOSE = 0xE102;
constexpr UINT ID_FILE_SAVE = 0xE103;
constexpr UINT ID_FILE_SAVE_AS = 0xE104;
constexpr UINT ID_FILE_PRINT_SETUP = 0xE106;
constexpr UINT ID_FILE_PRINT = 0xE107;
constexpr UINT ID_FILE_PRINT_DIRECT = 0xE108;
constexpr UINT ID_FILE_PRINT_PREVIEW = 0xE109;
constexpr UINT ID_APP_ABOUT = 0xE140;
constexpr UINT ID_APP_EXIT = 0xE141;
constexpr UINT ID_WINDOW_CASCADE = 0xE132;
constexpr UINT ID_WINDOW_TILE_HORZ = 0xE133;
constexpr UINT AFX_IDS_APP_TITLE = 0xE000;
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;

// Results of the printer DC's document and page calls.
constexpr int SP_ERROR = -1;

// What a clip region is after a change.
constexpr int RGN_ERROR = 0;
// An empty region is a valid result and differs from RGN_ERROR, so 1 means nothing to draw, not
// failure.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// Notification header of WM_NOTIFY.
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    int code = 0;
};
// UDN_DELTAPOS: a handler may change iDelta, or set *pResult non-zero to refuse the step.
struct NMUPDOWN {
    // Has to stay the first member: the handler receives the address as an NMHDR and converts it
    // once the code is known.
    NMHDR hdr;
    int iPos = 0;
    // The proposed step, not the new position: with iPos 10 and iDelta -1 the value would become
    // 9.
    int iDelta = 0;
};
// LVN_ITEMCHANGED and the list view's click notifications.
struct NMLISTVIEW {
    NMHDR hdr;
    // Stays -1 when no row is concerned, so check it before using it as an index.
    int iItem = -1;
    int iSubItem = 0;
    // A row has just been selected when LVIS_SELECTED is set here and not in uOldState; checking
    // only this one also reacts to changes of other states.
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
};
// LVN_ENDLABELEDIT: pszText is null when the edit was cancelled; *pResult non-zero accepts it.
// LVN_GETDISPINFO (a list with LVS_OWNERDATA asks for a cell): with LVIF_TEXT in mask the
// handler writes the text of iItem's column iSubItem into pszBuffer, at most cchTextMax bytes
// with the terminating zero.
struct NMLVDISPINFO {
    NMHDR hdr;
    int iItem = -1;
    const char* pszText = nullptr;
    int iSubItem = 0;
    UINT mask = 0;
    char* pszBuffer = nullptr;
    // A size of 260 leaves 259 bytes for the text; at 0 not even the terminating zero may be
    // written.
    int cchTextMax = 0;
};
