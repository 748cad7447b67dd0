#pragma once
// The "Page Layout" window of the image log's printouts: Small (six stills a page) or Large (one
// a page). It opens beside the window that asked for it, shows the control's layout flag as it
// stands at that moment, and OK keeps the choice in the flag and in the registry (application
// "Vidmora", section "RQConfig", value "PageLayout", "1" or "0"); Cancel keeps nothing.

#include "readerctl/browse/SearchForm.h"

#include <cstdint>

namespace mor::readerctl {

class frmPageLayout : public SearchForm {
public:
    static const vb::VbFormTemplate kTemplate;
    // How far right of and below its opener the window stands, in twips.
    static constexpr int32_t kOffsetTwips = 1000;

    frmPageLayout();

    // The control's page layout flag (1 Large, 0 Small); without one the window shows Small and
    // OK writes the registry alone.
    void SetPageLayoutFlag(int16_t* flag) { m_flag = flag; }
    // The opener's left and top, in twips; the next load places the window from them.
    void SetParentInfo(int32_t left, int32_t top);
    // Loads the window when it is not loaded (placing it and reading the flag), and shows it
    // modeless.
    void Show();

    bool LargeSelected() const;

private:
    void Select(bool large);

    int16_t* m_flag = nullptr;
    int32_t m_parentLeft = 0;
    int32_t m_parentTop = 0;
};

} // namespace mor::readerctl
