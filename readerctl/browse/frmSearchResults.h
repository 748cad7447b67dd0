#pragma once
// The "Event Search Results" window: the results of a search that ran in a connected recorder
// unit, ten at a time, with their times, cameras, type and text. A click (or Enter) on a row
// plays from that result; Next and Previous page through the stored results, and Next asks the
// unit for more once the stored ones are used up.

#include "readerctl/browse/SearchForm.h"

#include <cstdint>
#include <functional>
#include <string>

namespace mor::vb {
class VbFlexGrid;
}

namespace mor::readerctl {

class frmSearchResults : public SearchForm {
public:
    static const vb::VbFormTemplate kTemplate;

    frmSearchResults();

    // Refills the grid with the page that ends at the shown count and plays its first row.
    void UpdateGrid();
    // Empties the grid and writes the header row.
    void ClearTheGrid();
    // Plays the result of the grid's current row.
    void PlaySelectedResult();
    // As a person's click on a grid row (1 is the first result row).
    void ClickRow(int row);
    vb::VbFlexGrid* Grid() const;

    // Events: 1 to 4.
    std::function<void(int32_t block, int32_t field, int32_t spare, int16_t camera)>
        PositionPlayPointer;
    std::function<void(vb::VbForm&)> LoadFormInfo;
    std::function<void(vb::VbForm&)> SaveFormInfo;
    std::function<void()> RequestNextResults;

private:
    void Next();
    void Previous();
    void NoEvents(unsigned icon);
    template <class Handler>
    void Raise(const Handler& handler, auto&&... args) {
        if (handler) {
            Handler copy = handler;
            copy(args...);
        }
    }
    bool m_firstFill = true;
};

} // namespace mor::readerctl
