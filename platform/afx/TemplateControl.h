#pragma once
// Making one control of a template entry in a window that lays out its own controls (a form of
// the reader control's kit), as a dialog makes the controls of its template.

#include "platform/afx/DialogTemplate.h"

class CWnd;

// Creates the control inside `parent`'s client area at `pixels`; the parent keeps its wrapper,
// which GetDlgItem finds by id. `previous` is the control made just before it. Null when it
// cannot be made.
CWnd* AfxCreateTemplateControl(CWnd* parent, const DialogControl& control, ControlRect pixels,
                               CWnd* previous = nullptr);
