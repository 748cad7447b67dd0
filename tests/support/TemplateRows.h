#pragma once
// A dialog template's controls as lines of text, as written and as built, so a test can hold a
// template to the lines its controls gave before it was rewritten.

#include "platform/afx/Dialog.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/base/Format.h"

#include <QWidget>

#include <string>
#include <typeinfo>
#include <vector>

namespace mor::test {

// One line per control as the template writes it: id, kind, text, rectangle, style and extras.
inline std::vector<std::string> TemplateRows(const DialogTemplate& t) {
    std::vector<std::string> rows;
    for (const DialogControl& c : t.controls) {
        std::string items;
        for (const std::string& item : c.items) {
            items += (items.empty() ? "" : "|") + item;
        }
        rows.push_back(mor::Format("%u %s \"%s\" {%d, %d, %d, %d} style=%08x%s%s%s%s", c.id,
                                   ControlKindName(c.kind), c.text.c_str(), c.x, c.y, c.cx, c.cy,
                                   static_cast<unsigned>(c.style), c.hidden ? " hidden" : "",
                                   items.empty() ? "" : (" items=" + items).c_str(),
                                   c.image ? mor::Format(" image=%u", c.image).c_str() : "",
                                   c.classId.empty() ? "" : (" class=" + c.classId).c_str()));
    }
    return rows;
}

// One line per control as a dialog builds it from the template: id, wrapper class, widget class,
// text, place in pixels, style, and whether it is hidden or disabled.
inline std::vector<std::string> BuiltRows(const DialogTemplate& t) {
    CDialog dialog(t);
    std::vector<std::string> rows;
    if (!dialog.Create(nullptr)) {
        return rows;
    }
    for (const auto& control : dialog.Impl().m_controls) {
        QWidget* w = mor::afx::WindowWidget(control.get());
        if (!w) {
            rows.push_back("(no widget)");
            continue;
        }
        const auto& wrapped = *control;
        std::string wrapper = typeid(wrapped).name();
        wrapper.erase(0, wrapper.find_first_not_of("0123456789"));
        const QRect r = w->geometry();
        rows.push_back(mor::Format(
            "%d %s %s \"%s\" {%d, %d, %d, %d} style=%08x%s%s", control->GetDlgCtrlID(),
            wrapper.c_str(), w->metaObject()->className(), control->GetWindowText().c_str(), r.x(),
            r.y(), r.width(), r.height(), static_cast<unsigned>(control->GetStyle() & ~WS_VISIBLE),
            w->isHidden() ? " hidden" : "", w->isEnabled() ? "" : " disabled"));
    }
    dialog.DestroyWindow();
    return rows;
}

} // namespace mor::test
