#pragma once
// Device contexts over Qt's painter. A paint DC draws into the window's picture during OnPaint
// (clipped to the invalid part); a client DC draws into it at any time; a memory DC draws into
// the bitmap selected into it. Drawing follows the original platform's pixel rules: rectangles
// exclude their right and bottom edges, lines exclude their end point. A printer DC draws on
// a printer's pages in its device units.

#include "platform/afx/AfxTypes.h"
#include "platform/afx/Geometry.h"

#include <memory>
#include <string>

class CBitmap;
class CBrush;
class CFont;
class CGdiObject;
class CPen;
class CWnd;
namespace mor::afx {
class DCImpl;
} // namespace mor::afx

struct TEXTMETRIC {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
};

class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A memory DC; it draws once a bitmap is selected into it.
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL DeleteDC();

    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CFont* SelectObject(CFont* pFont);
    CBitmap* SelectObject(CBitmap* pBitmap);
    CGdiObject* SelectObject(CGdiObject* pObject);
    CGdiObject* SelectStockObject(int nIndex);
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;

    COLORREF SetTextColor(COLORREF crColor);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF crColor);
    COLORREF GetBkColor() const;
    int SetBkMode(int nBkMode);
    int GetBkMode() const;
    UINT SetTextAlign(UINT nFlags);
    UINT GetTextAlign() const;
    int SetROP2(int nDrawMode);
    int SetMapMode(int nMapMode);
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(CPoint point) { return SetViewportOrg(point.x, point.y); }
    CPoint GetViewportOrg() const;
    void LPtoDP(CRect* pRect) const;
    void DPtoLP(CRect* pRect) const;

    CPoint MoveTo(int x, int y);
    CPoint MoveTo(CPoint point) { return MoveTo(point.x, point.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(CPoint point) { return LineTo(point.x, point.y); }
    CPoint GetCurrentPosition() const;
    BOOL Polyline(const CPoint* points, int count);
    BOOL Polygon(const CPoint* points, int count);
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(const CRect* pRect) {
        return Rectangle(pRect->left, pRect->top, pRect->right, pRect->bottom);
    }
    BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    BOOL Ellipse(int x1, int y1, int x2, int y2);
    void FillRect(const CRect* pRect, CBrush* pBrush);
    void FillSolidRect(const CRect* pRect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FrameRect(const CRect* pRect, CBrush* pBrush);
    void InvertRect(const CRect* pRect);
    COLORREF SetPixel(int x, int y, COLORREF crColor);
    COLORREF SetPixel(CPoint point, COLORREF crColor) {
        return SetPixel(point.x, point.y, crColor);
    }
    // The colour at a logical point; CLR_INVALID outside the surface.
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(CPoint point) const { return GetPixel(point.x, point.y); }

    BOOL TextOut(int x, int y, const std::string& text);
    // Returns the text's height; DT_CALCRECT only measures, widening or heightening *pRect.
    int DrawText(const std::string& text, CRect* pRect, UINT nFormat);
    CSize GetTextExtent(const std::string& text) const;
    BOOL GetTextMetrics(TEXTMETRIC* pMetrics) const;

    // The part that drawing can reach now, in logical coordinates.
    int GetClipBox(CRect* pRect) const;
    // Drawing reaches only the part of what it reached that lies in `rect` (logical
    // coordinates). NULLREGION when nothing is left, SIMPLEREGION or COMPLEXREGION otherwise,
    // RGN_ERROR when the DC cannot draw.
    int IntersectClipRect(const CRect& rect);
    // A negative width or height runs a rectangle leftward or upward from its corner (the
    // corner's row or column not included); where the source's and the destination's signs
    // differ, the copy is mirrored along that axis.
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                DWORD dwRop);
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                    int nSrcWidth, int nSrcHeight, DWORD dwRop);
    BOOL DrawIcon(int x, int y, HICON hIcon);
    BOOL DrawIcon(CPoint point, HICON hIcon) { return DrawIcon(point.x, point.y, hIcon); }
    // Draws a registered picture at its own size (bitmaps kept by number).
    BOOL DrawImage(int x, int y, HBITMAP hBitmap);

    int GetDeviceCaps(int nIndex) const;
    // Whether a picture drawn on a bitmap of CreateBitmap's kind and copied here with SRCCOPY
    // shows the same pixels as drawing here would: a surface of that form, the right way up.
    bool DrawsLikeBitmap() const;

    // A printer DC (from CPrintDialog::CreatePrinterDC) prints one document: StartDoc, then
    // StartPage and EndPage around each page, then EndDoc. Failures return SP_ERROR.
    BOOL IsPrinting() const;
    int StartDoc(const std::string& docName);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();

    mor::afx::DCImpl& Impl() const { return *m_pImpl; }

protected:
    std::unique_ptr<mor::afx::DCImpl> m_pImpl;
};

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

struct PAINTSTRUCT {
    BOOL fErase = FALSE;
    CRect rcPaint;
};

// The DC of a paint pass; outside OnPaint it draws like a client DC.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps;

protected:
    CWnd* m_pWnd;
};

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    CWnd* m_pWnd;
};
