#pragma once
// The "File Search Results" window: the hits of a search over recordings held on the PC, a
// recording database's (rows by AddItem) or an open raw recording's (rows by Add60DItem). A
// click on a row reports its record to the owner, which plays from there; Search brings back
// the dialog that made the list. Each row's last, hidden column holds its record key.

#include "readerctl/browse/SearchForm.h"
#include "readerctl/core/UnitTimeText.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mor::vb {
class VbListView;
}

namespace mor::readerctl {

// The moment a general date text names ("5/8/2000 12:00:04 AM", or the date alone); none for
// another text.
std::optional<int64_t> ParseGeneralDate(const std::string& text);

class frmFileSearchResults : public SearchForm {
public:
    static const vb::VbFormTemplate kTemplate;
    // The smallest the window may be made: twice the button frame's width, four times its
    // height.
    static constexpr int kMinWidthTwips = 5430;
    static constexpr int kMinHeightTwips = 2340;

    frmFileSearchResults();

    // The database set-up and the raw-recording set-up: their columns, and no rows.
    void InitRDB();
    void Init60D();
    void AddItem(const std::string& timeText, int32_t camera, const std::string& typeText,
                 const std::string& serialText, int32_t recId);
    void Add60DItem(UnitTime startTime, UnitTime endTime, int32_t block, uint8_t field,
                    uint8_t camera, const std::string& text, const std::string& typeText,
                    const std::string& cameraText);
    void ClearList();
    // Handles the first row as if it had been clicked.
    void SelectFirstItem();
    // "RetailSearch" or "AdSearch": which dialog Search brings back.
    void SetParent(const std::string& parent) { m_parent = parent; }
    const std::string& Parent() const { return m_parent; }
    void BlockUpdate() {}
    void FreeUpdate() {}

    vb::VbListView* List() const;
    // As a person's click on a row and on a column header.
    void ClickRow(int index);
    void ClickColumn(int column);
    // The window keeps its smallest size; the buttons stay centred at the bottom.
    void Arrange();

    // Events: 1 to 6.
    std::function<void(int32_t recId)> ItemClicked;
    std::function<void(int32_t block, uint8_t field, uint8_t camera)> ItemClicked60D;
    std::function<void(vb::VbForm&)> LoadFormInfo;
    std::function<void(vb::VbForm&)> SaveFormInfo;
    std::function<void()> ShowRetailSearchForm;
    std::function<void()> ShowAdSearchForm;

protected:
    void OnSize(UINT nType, int cx, int cy) override;

private:
    struct Row {
        std::vector<std::string> cells;
        // Sort values of the time columns, by column; none for the others.
        std::vector<std::optional<int64_t>> times;
    };
    void AddRow(Row row);
    void Refill();
    void ItemClick(int index);
    void Failure(const std::string& what, const std::string& description);

    std::string m_parent;
    std::vector<Row> m_rows;
    int m_sortKey = 0;
    bool m_descending = false;
    bool m_raw = false;
};

} // namespace mor::readerctl
