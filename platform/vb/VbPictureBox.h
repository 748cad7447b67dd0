#pragma once
// A picture box: a child window with back and fore colours, a font, and a persistent image
// (the kit's AutoRedraw) that drawing goes into and painting shows. The lightweight shapes,
// lines and labels placed on it have no window: the picture draws them over its image.

#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/Wnd.h"

#include <memory>
#include <string>
#include <vector>

namespace mor::vb {

struct VbFont {
    std::string name = "MS Sans Serif";
    double size = 8.25;
    bool bold = false;
};

// A rectangle or square outline (Shape), a line (Line) and a caption (Label), in pixels.
struct VbShape {
    int left = 0, top = 0, width = 0, height = 0;
    int shape = 0; // 0 rectangle, 1 square
    COLORREF borderColor = 0;
    int borderWidth = 1;
    COLORREF fillColor = 0;
    bool filled = false;
    bool visible = true;
};
struct VbLine {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    COLORREF borderColor = 0;
    int borderWidth = 1;
    bool visible = true;
};
struct VbLabel {
    int left = 0, top = 0, width = 0, height = 0;
    std::string caption;
    bool bold = false;
    COLORREF foreColor = 0;
    bool visible = true;
};

class VbPictureBox : public CWnd {
public:
    VbPictureBox();
    ~VbPictureBox() override;

    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(CWnd* parent, UINT id, const CRect& rect, bool visible = true);

    void SetBackColor(COLORREF color);
    COLORREF BackColor() const { return m_backColor; }
    void SetForeColor(COLORREF color) { m_foreColor = color; }
    COLORREF ForeColor() const { return m_foreColor; }
    void SetFont(const VbFont& font) { m_font = font; }
    const VbFont& Font() const { return m_font; }
    // Bits per pixel of the picture's device context: the display's depth.
    int BitsPerPixel() const;

    // Clears the persistent image to the back colour.
    void Cls();
    // The persistent image, for drawing; sized to the window.
    CDC& ImageDC();
    // The persistent image itself (what a snapshot saves) and its size: the picture's scale
    // width and height in pixels.
    const CBitmap& Image();
    CSize ImageSize() const { return m_imageSize; }
    // Makes the picture that size: its window when it has one, and its persistent image
    // always, so a picture without a window still draws at its size.
    void SetPictureSize(int cx, int cy);
    // Shows what was drawn.
    void Refresh();

    // Lightweight controls on the picture; the picture owns them.
    VbShape& AddShape(const VbShape& shape);
    VbLine& AddLine(const VbLine& line);
    VbLabel& AddLabel(const VbLabel& label);

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    void EnsureImage(int cx, int cy);
    COLORREF m_backColor = RGB(0x80, 0x80, 0x80);
    COLORREF m_foreColor = RGB(0, 0, 0);
    VbFont m_font;
    // The image outlives the DC that draws into it.
    std::unique_ptr<CBitmap> m_image;
    CDC m_imageDC;
    CSize m_imageSize;
    std::vector<std::unique_ptr<VbShape>> m_shapes;
    std::vector<std::unique_ptr<VbLine>> m_lines;
    std::vector<std::unique_ptr<VbLabel>> m_labels;
};

} // namespace mor::vb
