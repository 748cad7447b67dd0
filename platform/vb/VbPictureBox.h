#pragma once
// A picture box: a child window with back and fore colours, a font, and a persistent image
// (the kit's AutoRedraw) that drawing goes into and painting shows. The lightweight shapes,
// lines and labels placed on it have no window: the picture draws them over its image.

#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/Wnd.h"

#include <cstdint>
#include <functional>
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
    // An opaque label fills its box with its back colour.
    bool opaque = false;
    COLORREF backColor = 0;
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
    void SetFont(const VbFont& font) {
        m_font = font;
        ++m_imageChanges;
    }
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
    // Counts what may have changed the image: each clear, new image or font, and each time its
    // DC is handed out for drawing. A drawer that knows what it left in the image (the display's
    // overlays) knows it is still there while the count stands where its own drawing left it.
    uint64_t ImageChanges() const { return m_imageChanges; }
    // Shows what was drawn.
    void Refresh();
    // Shows what was drawn in that part of the picture: only it is painted again.
    void Refresh(const CRect& drawn);

    // The user scale: the picture is ScaleWidth by ScaleHeight units, origin at the top left
    // (ScaleWidth / ScaleHeight assigned). Until one is set a unit is a pixel. Drawing and the
    // mouse events below use it.
    void SetScale(double scaleWidth, double scaleHeight);
    double ScaleWidth() const;
    double ScaleHeight() const;
    int ScaleToPixelX(double x) const;
    int ScaleToPixelY(double y) const;
    double PixelToScaleX(int x) const;
    double PixelToScaleY(int y) const;
    // The pen's width in pixels for Line.
    void SetDrawWidth(int pixels) { m_drawWidth = pixels < 1 ? 1 : pixels; }
    int DrawWidth() const { return m_drawWidth; }
    // Line (x1, y1)-(x2, y2), color: a line DrawWidth pixels wide, both ends drawn.
    void Line(double x1, double y1, double x2, double y2, COLORREF color);
    // Line (x1, y1)-(x2, y2), color, BF: a filled box, both corners inside it.
    void LineBF(double x1, double y1, double x2, double y2, COLORREF color);
    // The colour of the persistent image at a point in scale units (Point).
    COLORREF Point(double x, double y);

    // Lightweight controls on the picture; the picture owns them.
    VbShape& AddShape(const VbShape& shape);
    VbLine& AddLine(const VbLine& line);
    VbLabel& AddLabel(const VbLabel& label);
    // The captions of its labels, in the order they were added.
    std::vector<std::string> LabelCaptions() const;

    // The kit's mouse events, in scale units of the picture (pixels until a scale is set). Button:
    // 1 left, 2 right, 4 middle (for a move, the buttons held); shift: 1 Shift, 2 Ctrl, 4 Alt. The
    // second press of a double click raises DblClick instead of MouseDown.
    using MouseHandler = std::function<void(int16_t button, int16_t shift, float x, float y)>;
    MouseHandler onMouseDown;
    MouseHandler onMouseMove;
    MouseHandler onMouseUp;
    std::function<void()> onDblClick;
    static constexpr int16_t kLeftButton = 1;
    static constexpr int16_t kRightButton = 2;
    static constexpr int16_t kMiddleButton = 4;

    // MousePointer: 0 the default arrow, 2 the cross-hair (shown while the pointer is over the
    // picture or a button held on it is down).
    void SetMousePointer(int16_t pointer);
    int16_t MousePointer() const { return m_mousePointer; }
    static constexpr int16_t kDefaultPointer = 0;
    static constexpr int16_t kCrossPointer = 2;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnMButtonDown(UINT nFlags, CPoint point) override;
    void OnMButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;

private:
    void RaiseMouse(const MouseHandler& handler, int16_t button, UINT flags, CPoint point);
    void ShowPointer();
    int16_t m_mousePointer = kDefaultPointer;
    bool m_pointerShown = false;
    void EnsureImage(int cx, int cy);
    COLORREF m_backColor = RGB(0x80, 0x80, 0x80);
    COLORREF m_foreColor = RGB(0, 0, 0);
    VbFont m_font;
    // The image outlives the DC that draws into it.
    std::unique_ptr<CBitmap> m_image;
    CDC m_imageDC;
    CSize m_imageSize;
    uint64_t m_imageChanges = 0;
    // 0: no user scale, a unit is a pixel.
    double m_scaleWidth = 0;
    double m_scaleHeight = 0;
    int m_drawWidth = 1;
    std::vector<std::unique_ptr<VbShape>> m_shapes;
    std::vector<std::unique_ptr<VbLine>> m_lines;
    std::vector<std::unique_ptr<VbLabel>> m_labels;
};

} // namespace mor::vb
