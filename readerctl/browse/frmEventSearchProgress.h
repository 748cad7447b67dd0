#pragma once
// The small "Searching ..." window of a running search: a progress bar and Cancel. It shows
// itself after a delay (2000 ms, or what ShowQuick gives) unless it is closed first, then asks
// for progress every 3000 ms. Cancel stops its timer and says so; the close box says the
// operator closed it.

#include "readerctl/browse/SearchForm.h"

#include <cstdint>
#include <functional>

namespace mor::readerctl {

class frmEventSearchProgress : public SearchForm {
public:
    static const vb::VbFormTemplate kTemplate;
    static constexpr uint32_t kFirstShowMs = 2'000;
    static constexpr uint32_t kProgressEveryMs = 3'000;

    frmEventSearchProgress();

    // The first tick (which shows the window) comes after intervalMs instead.
    void ShowQuick(int16_t intervalMs);
    // 0-100; other values are limited to that range.
    void UpdateProgressbar(int16_t value);
    int ProgressValue() const;

    // Events: 1, 2, 3.
    std::function<void()> RequestProgress;
    std::function<void()> Cancel;
    std::function<void()> FormClosedbyUser;

private:
    void Tick();
    bool m_shown = false;
};

} // namespace mor::readerctl
