#pragma once
// What test scripts ask of the windows of a running program: a top-level window by its title,
// and the rows of text its grid or list shows.

#include "platform/afx/Wnd.h"

// lParam is a std::vector<std::string>* that the window fills, one row a string, cells
// tab-separated; the window returns 1 when it shows rows.
constexpr UINT WM_MOR_GETROWS = WM_APP + 0x3F01;

// lParam is a std::vector<std::string>* that the window fills with its controls, one a string:
// the name (with "(index)" for an element of a control array), then the control's rectangle on
// the screen as left, top, width and height in pixels, blank-separated; 1 when it has controls.
constexpr UINT WM_MOR_GETCONTROLS = WM_APP + 0x3F02;

// The first top-level window with that title; null for none.
CWnd* AfxFindTopLevelWindow(const std::string& title);
