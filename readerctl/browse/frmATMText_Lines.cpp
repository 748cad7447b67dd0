// The text log's lines: a text split into lines, the stamp in front of each, and the rows.
#include "readerctl/browse/frmATMText.h"

#include "platform/afx/WindowRows.h"
#include "platform/base/Format.h"
#include "readerctl/core/UnitTimeText.h"

#include <algorithm>

namespace mor::readerctl {

std::vector<std::string> AtmTextLines(std::string_view text) {
    // A till ends its lines with CR, LF or both; each ending ends one line, and what follows
    // the last ending is a line too (empty when the text ends with one).
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            continue;
        }
        lines.push_back(TrimSpaces(text.substr(start, i - start)));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
    }
    lines.push_back(TrimSpaces(text.substr(start)));
    return lines;
}

std::string AtmLinePrefix(bool showTime, bool showCamera, uint32_t unitTime, uint8_t camera) {
    return AtmLinePrefix(showTime, showCamera, showTime ? GeneralDateText(unitTime) : "", camera);
}

std::string AtmLinePrefix(bool showTime, bool showCamera, const std::string& timeText,
                          uint8_t camera) {
    if (showTime && showCamera) {
        return timeText + " " + std::to_string(int(camera) + 1);
    }
    if (showTime) {
        return timeText;
    }
    return showCamera ? std::to_string(int(camera) + 1) : std::string();
}

std::string AtmShownLine(const std::string& prefix, const std::string& line) {
    return prefix.empty() ? line : "<" + prefix + "> " + line;
}

void frmATMText::AddText(const std::string& text, int16_t disk, int32_t block, uint8_t field,
                         uint32_t unitTime, uint8_t camera) {
    if (Frozen() || text.empty()) {
        return;
    }
    if (LineCount() > kMostLines) {
        SetFreeze(true);
        return;
    }
    m_adding = true;
    // The fields of one second share their time's text.
    if (m_showTime && (m_timeTextOf != unitTime || m_timeText.empty())) {
        m_timeText = GeneralDateText(unitTime);
        m_timeTextOf = unitTime;
    }
    const std::string prefix = AtmLinePrefix(m_showTime, m_showCamera, m_timeText, camera);
    const size_t longest = m_longestLine;
    for (const std::string& line : AtmTextLines(text)) {
        m_rows.push_back(Row{AtmShownLine(prefix, line), disk, block, field, camera});
        m_longestLine = std::max(m_longestLine, m_rows.back().shown.size());
    }
    if (m_list.GetSafeHwnd()) {
        if (m_longestLine != longest) {
            FitColumn();
        }
        m_list.SetItemCountEx(LineCount(), LVSICF_NOINVALIDATEALL);
        SelectLastLineSoon();
    }
    m_adding = false;
}

void frmATMText::SelectLastLineSoon() {
    // Selecting a row lays the whole list out again: with the lines of many images arriving
    // between two paints, only the last one's selection is made, when the window's messages run
    // or when the selection is read, whichever comes first.
    m_selectLastPending = true;
    if (!m_selectLastPosted) {
        m_selectLastPosted = PostMessage(kSelectLastLine) != FALSE;
    }
}

void frmATMText::ApplyPendingSelection() {
    if (!m_selectLastPending || !m_list.GetSafeHwnd()) {
        return;
    }
    m_selectLastPending = false;
    if (m_rows.empty()) {
        return;
    }
    // The last line selected alone, and scrolled to.
    const int last = LineCount() - 1;
    m_list.SetItemState(-1, 0, LVIS_SELECTED);
    m_list.SetItemState(last, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(last, FALSE);
}

LRESULT frmATMText::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kSelectLastLine) {
        m_selectLastPosted = false;
        ApplyPendingSelection();
        return 0;
    }
    // The log's list is a view of the rows: a script reads the lines from them.
    if (message == WM_MOR_GETROWS && lParam != 0) {
        auto* rows = reinterpret_cast<std::vector<std::string>*>(lParam);
        for (const Row& row : m_rows) {
            rows->push_back(row.shown);
        }
        return 1;
    }
    return vb::VbForm::WindowProc(message, wParam, lParam);
}

void frmATMText::AppendRow(Row row) {
    m_rows.push_back(std::move(row));
    const size_t longest = m_longestLine;
    m_longestLine = std::max(m_longestLine, m_rows.back().shown.size());
    if (m_list.GetSafeHwnd()) {
        if (m_longestLine != longest) {
            FitColumn();
        }
        m_list.SetItemCountEx(LineCount(), LVSICF_NOINVALIDATEALL);
    }
}

void frmATMText::Clear_Log() {
    m_rows.clear();
    m_longestLine = 0;
    m_selectLastPending = false;
    if (m_list.GetSafeHwnd()) {
        FitColumn();
        m_list.SetItemCountEx(0);
    }
    SetFreeze(false);
}

std::string frmATMText::IndexText(int index) const {
    if (index < 0 || index >= LineCount()) {
        return {};
    }
    const Row& row = m_rows[size_t(index)];
    return std::to_string(row.disk) + "," + std::to_string(row.block) + "," +
           std::to_string(int(row.field)) + "," + std::to_string(int(row.camera));
}

} // namespace mor::readerctl
