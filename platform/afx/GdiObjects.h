#pragma once
// Pens, brushes, fonts and bitmaps for device contexts. They hold their description only; the
// device context turns them into Qt's when it draws.

#include "platform/afx/AfxTypes.h"
#include "platform/afx/Geometry.h"

#include <memory>
#include <string>

class CDC;

struct LOGFONT {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = FW_NORMAL;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = DEFAULT_CHARSET;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    std::string lfFaceName;
};

struct BITMAP {
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmType = 0;
    LONG bmWidthBytes = 0; // bytes of one stored row
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 0;
    void* bmBits = nullptr; // a DIB section's pixels; null for other bitmaps
};

struct BITMAPINFO;

class CGdiObject {
public:
    enum class Kind { None = 0, Pen, Brush, Font, Bitmap };
    virtual ~CGdiObject() = default;
    Kind GetKind() const { return m_kind; }
    // Non-null once created.
    const void* GetSafeHandle() const { return m_created ? this : nullptr; }
    BOOL DeleteObject();
    // The stock object of that index (WHITE_BRUSH, NULL_BRUSH, BLACK_PEN, SYSTEM_FONT...).
    static CGdiObject* FromStockIndex(int index);
    bool IsStock() const { return m_stockIndex >= 0; }
    int StockIndex() const { return m_stockIndex; }

protected:
    explicit CGdiObject(Kind kind) : m_kind(kind) {}
    Kind m_kind;
    bool m_created = false;
    int m_stockIndex = -1;
    friend class CDC;
};

class CPen : public CGdiObject {
public:
    CPen() : CGdiObject(Kind::Pen) {}
    CPen(int nPenStyle, int nWidth, COLORREF crColor) : CPen() {
        CreatePen(nPenStyle, nWidth, crColor);
    }
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    BOOL CreateStockObject(int index);
    int m_nStyle = PS_SOLID;
    int m_nWidth = 1;
    COLORREF m_color = RGB(0, 0, 0);
};

class CBrush : public CGdiObject {
public:
    CBrush() : CGdiObject(Kind::Brush) {}
    explicit CBrush(COLORREF crColor) : CBrush() { CreateSolidBrush(crColor); }
    BOOL CreateSolidBrush(COLORREF crColor);
    BOOL CreateStockObject(int index);
    bool m_bNull = false;
    COLORREF m_color = RGB(255, 255, 255);
};

class CFont : public CGdiObject {
public:
    CFont() : CGdiObject(Kind::Font) {}
    // Height below 0: the characters' height in pixels; above 0: the cell height.
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                    BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                    BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily,
                    const std::string& faceName);
    BOOL CreateFontIndirect(const LOGFONT& logFont);
    // Size in tenths of a point.
    BOOL CreatePointFont(int nPointSize, const std::string& faceName, CDC* pDC = nullptr);
    BOOL CreateStockObject(int index);
    int GetLogFont(LOGFONT* pLogFont) const;
    LOGFONT m_logFont;
};

namespace mor::afx {
struct BitmapData;
} // namespace mor::afx

class CBitmap : public CGdiObject {
public:
    CBitmap();
    ~CBitmap() override;
    // A copy of the registered bitmap of that resource number.
    BOOL LoadBitmap(UINT nIDResource);
    BOOL CreateBitmap(int nWidth, int nHeight);
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    // A DIB section: the pixels live in memory laid out as the header says (16-bit 5-5-5,
    // 24-bit or 32-bit, uncompressed, at most 16384 either way), readable and writable through
    // *ppvBits for as long as the bitmap lives. A negative height stores the top row first.
    BOOL CreateDIBSection(CDC* pDC, const BITMAPINFO* pbmi, UINT iUsage, void** ppvBits);
    bool IsDIBSection() const;
    int GetBitmap(BITMAP* pBitMap) const;
    CSize GetSize() const;
    mor::afx::BitmapData* Data() const { return m_data.get(); }

private:
    std::unique_ptr<mor::afx::BitmapData> m_data;
};
