#pragma once
// What the console asks of the display at start (screen size, colour depth, system font), behind
// a seam: tests set the answers, a real run asks the screen.

#include <functional>

namespace mor::afx {

struct DisplayInfo {
    int screenWidth = 0;
    int screenHeight = 0;
    int bitsPerPixel = 0;
    int systemFontHeight = 0;
    int systemFontWidth = 0;
    int logPixelsY = 96;
};

// The machine's own display.
DisplayInfo QueryDisplay();

using DisplayProvider = std::function<DisplayInfo()>;
// Replaces the provider (an empty one means the machine's display); returns the previous one.
DisplayProvider SetDisplayProvider(DisplayProvider provider);
// What the framework's queries answer now.
DisplayInfo CurrentDisplay();

// Fixed answers while it lives.
class ScopedDisplayInfo {
public:
    explicit ScopedDisplayInfo(DisplayInfo info);
    ~ScopedDisplayInfo();
    ScopedDisplayInfo(const ScopedDisplayInfo&) = delete;
    ScopedDisplayInfo& operator=(const ScopedDisplayInfo&) = delete;

private:
    DisplayProvider m_previous;
};

} // namespace mor::afx

int GetSystemMetrics(int nIndex);
