#pragma once
// What test scripts ask of the windows of a running program: a top-level window by its title,
// and the rows of text its grid or list shows.

#include "platform/afx/Wnd.h"

// lParam is a std::vector<std::string>* that the window fills, one row a string, cells
// tab-separated; the window returns 1 when it shows rows.
constexpr UINT WM_MOR_GETROWS = WM_APP + 0x3F01;

// The first top-level window with that title; null for none.
CWnd* AfxFindTopLevelWindow(const std::string& title);
