#pragma once
// What the console asks of the display at start (screen size, colour depth, system font), behind
// a seam: tests set the answers, a real run asks the screen.

#include "platform/afx/AfxTypes.h"
#include "platform/afx/Geometry.h"

#include <functional>

class CWnd;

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

// Moves a window of its own, as little as it takes, so that its frame lies wholly within the
// work area (SPI_GETWORKAREA); one larger than the work area keeps its top-left corner, and so
// its title bar, there. A frame the window manager has not put around it yet is taken as the
// main window's, and the window is kept in once more when its own frame comes.
void KeepInWorkArea(CWnd& window);

} // namespace mor::afx

int GetSystemMetrics(int nIndex);

// SystemParametersInfo actions.
constexpr UINT SPI_SETWORKAREA = 0x002F;
constexpr UINT SPI_GETWORKAREA = 0x0030;
// SPI_GETWORKAREA: the part of the screen where windows are placed: the screen less what the
// window manager's panels keep, and less what the application gave to its own bars.
// SPI_SETWORKAREA: the application's work area (an empty rectangle gives the whole available
// screen back), as a bar along an edge of the screen sets it. Other actions are refused.
BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, CRect* pRect, UINT fWinIni);
