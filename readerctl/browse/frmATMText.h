#pragma once
// The ATM/POS text log: the texts that tills and cash machines sent with the images, one line a
// row, each stamped with the image's time and camera when the boxes ask for it. The operator
// freezes the log, clicks a line to play from the image that carried it, saves all or the
// selected lines to a text file and prints the selected lines under the current image.
//
// The log is one row model: each row holds the line as shown and, out of sight, the place of its
// image in the recording (disk, block, field, camera). The list on the screen is a view of the
// model that asks it for the rows it shows, so a long log costs only its rows.

#include "platform/afx/GdiObjects.h"
#include "platform/afx/ListCtrl.h"
#include "platform/vb/VbForm.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mor::readerctl {

class frmATMText;

// The window's five events, in their order; every argument by reference.
class AtmTextEvents {
public:
    virtual ~AtmTextEvents() = default;
    virtual void PositionPlayPointer(int16_t& disk, int32_t& block, uint8_t& field,
                                     uint8_t& camera) = 0;
    virtual void Done() = 0;
    virtual void PrintPicture(int16_t& currentY) = 0;
    virtual void LoadFormInfo(frmATMText& window) = 0;
    virtual void SaveFormInfo(frmATMText& window) = 0;
};

// The lines of one text: split at each carriage return, line feed, or the pair of them, every
// line kept (an empty one too), blanks trimmed at both ends.
std::vector<std::string> AtmTextLines(std::string_view text);
// "<" prefix "> " in front of the line, or the line alone without a prefix.
std::string AtmShownLine(const std::string& prefix, const std::string& line);
// The stamp of the boxes: the image's time as a general date, its camera counted from 1.
std::string AtmLinePrefix(bool showTime, bool showCamera, uint32_t unitTime, uint8_t camera);
// The same with the time already written as text.
std::string AtmLinePrefix(bool showTime, bool showCamera, const std::string& timeText,
                          uint8_t camera);

class frmATMText : public vb::VbForm {
public:
    static const vb::VbFormTemplate kTemplate;
    static constexpr const char* kName = "frmATMText";
    // A log of more lines than this freezes at the next text.
    static constexpr int kMostLines = 32'000;
    static constexpr COLORREF kRunningColour = RGB(150, 255, 150);
    static constexpr COLORREF kFrozenColour = RGB(200, 200, 255);

    // One line of the log.
    struct Row {
        std::string shown;
        int16_t disk = 0;
        int32_t block = 0;
        uint8_t field = 0;
        uint8_t camera = 0;
    };

    explicit frmATMText(AtmTextEvents& events);
    ~frmATMText() override;

    // A text of the image at disk, block and field, stamped unitTime, of camera (from 0).
    void AddText(const std::string& text, int16_t disk, int32_t block, uint8_t field,
                 uint32_t unitTime, uint8_t camera);
    // Empties the log and lets it run.
    void Clear_Log();

    // The rows.
    int LineCount() const { return int(m_rows.size()); }
    const Row& LineAt(int index) const { return m_rows.at(size_t(index)); }
    // The place of a line's image as "disk,block,field,camera".
    std::string IndexText(int index) const;
    // Appends a row as it stands, and the view shows it (AddText's last step).
    void AppendRow(Row row);

    bool Frozen() const;
    COLORREF ListBackColour() const;
    bool Adding() const { return m_adding; }
    std::vector<int> SelectedLines();

    // As the operator does.
    void SetFreeze(bool frozen);
    void SetShowTimestamp(bool shown);
    void SetShowCameraNumber(bool shown);
    // Selects these lines only (none for an empty list).
    void SelectLines(const std::vector<int>& lines);
    // A click on one line: it becomes the only line selected, then the click runs.
    void ClickLine(int index);
    void ClickClear();
    void ClickDone();
    void SaveAllLines();
    void SaveSelectedLines();
    void PrintSelectedLines();
    void Exit();

    // Where the save dialog starts: the control's FileSaveFolder.
    std::function<std::string()> fileSaveFolder;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    void Form_Load();
    void Form_Unload();
    void BuildMenus();
    void Layout();
    void KeepSizeWithinScreen();
    // The column as wide as the list, or as the longest line when that is wider.
    void FitColumn();
    void LineClicked();
    // The last line is selected and shown once the window's messages run, or before the
    // selection is read or changed.
    void SelectLastLineSoon();
    void ApplyPendingSelection();
    void FreezeChanged();
    void ReadBoxes();
    // Save and print (frmATMText_Output.cpp).
    void SaveLines(bool selectedOnly);
    bool PrintLines();
    std::vector<int> LinesToWrite(bool selectedOnly);

    AtmTextEvents& m_events;
    std::vector<Row> m_rows;
    CListCtrl m_list;
    CFont m_listFont;
    bool m_adding = false;
    bool m_selectedOnly = false;
    bool m_sizing = false;
    bool m_selectLastPending = false;
    // The two boxes as last set, and the last time stamp written as text.
    bool m_showTime = false;
    bool m_showCamera = false;
    uint32_t m_timeTextOf = 0;
    std::string m_timeText;
    bool m_selectLastPosted = false;
    static constexpr UINT kSelectLastLine = WM_APP + 153;
    size_t m_longestLine = 0;
    int m_charWidthPx = 7;
    int m_columnWidthPx = 0;
};

} // namespace mor::readerctl
