#pragma once
// What the window sources share about a widget: the CWnd that handles its messages now, the one
// that made it (a subclassing wrapper hands it back on leaving), and its control id.

#include <QWidget>

class CWnd;

namespace mor::afx {

inline constexpr const char* kWndProperty = "morAfxWnd";
inline constexpr const char* kPrimaryProperty = "morAfxPrimary";
inline constexpr const char* kIdProperty = "morAfxId";

void SetWndProperty(QWidget* w, const char* name, CWnd* wnd);
CWnd* GetWndProperty(const QWidget* w, const char* name);

} // namespace mor::afx
