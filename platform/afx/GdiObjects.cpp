/*
 * Records what a pen, brush, font or bitmap should look like and marks it created, leaving the
 * conversion to Qt for drawing time. Creating again overwrites the description in place, and the
 * stock variants also set m_stockIndex, which makes the object permanent for DeleteObject.
 * FromStockIndex hands out shared stock objects built on its first call. Bitmaps are the exception
 * in that they hold real pixels, in a QImage inside their BitmapData. ToQFont at the end turns a
 * stored LOGFONT into a QFont.
 */
#include "platform/afx/GdiObjects.h"

#include "platform/afx/DC.h"
#include "platform/afx/DisplayInfo.h"
#include "platform/afx/Resources.h"
#include "platform/afx/qt/AfxQt.h"

#include <QFontDatabase>

#include <cmath>

// Only the created flag is cleared, so GetSafeHandle turns null while the description stays in its
// fields. Stock objects refuse because all callers of FromStockIndex share them.
BOOL CGdiObject::DeleteObject() {
    if (!m_created || IsStock()) {
        return FALSE;
    }
    m_created = false;
    return TRUE;
}

// The three families are numbered without gaps, so an index minus its family's first constant is
// the array position: BLACK_PEN is WHITE_PEN + 1 and gives pens[1]. The objects are static, so
// callers must neither free nor change them. An index outside the three ranges gives null.
CGdiObject* CGdiObject::FromStockIndex(int index) {
    static CPen pens[3];
    static CBrush brushes[6];
    static CFont fonts[5];
    static bool made = false;
    if (!made) {
        made = true;
        for (int i = 0; i < 3; ++i) {
            pens[i].CreateStockObject(WHITE_PEN + i);
        }
        for (int i = 0; i < 6; ++i) {
            brushes[i].CreateStockObject(WHITE_BRUSH + i);
        }
        for (int i = 0; i < 5; ++i) {
            fonts[i].CreateStockObject(OEM_FIXED_FONT + i);
        }
    }
    if (index >= WHITE_BRUSH && index <= NULL_BRUSH) {
        return &brushes[index - WHITE_BRUSH];
    }
    if (index >= WHITE_PEN && index <= NULL_PEN) {
        return &pens[index - WHITE_PEN];
    }
    if (index >= OEM_FIXED_FONT && index <= DEVICE_DEFAULT_FONT) {
        return &fonts[index - OEM_FIXED_FONT];
    }
    return nullptr;
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    m_nStyle = nPenStyle;
    m_nWidth = nWidth;
    m_color = crColor;
    m_created = true;
    return TRUE;
}

BOOL CPen::CreateStockObject(int index) {
    switch (index) {
    case WHITE_PEN:
        CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        break;
    case BLACK_PEN:
        CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        break;
    case NULL_PEN:
        CreatePen(PS_NULL, 1, RGB(0, 0, 0));
        break;
    default:
        return FALSE;
    }
    m_stockIndex = index;
    return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor) {
    m_color = crColor;
    m_bNull = false;
    m_created = true;
    return TRUE;
}

// The colour table is indexed by the stock number itself, which works because WHITE_BRUSH is 0 and
// the greys follow in order down to BLACK_BRUSH at 4. NULL_BRUSH has no colour and sets m_bNull
// instead. An unknown index leaves the brush untouched.
BOOL CBrush::CreateStockObject(int index) {
    static const COLORREF colors[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                      RGB(64, 64, 64), RGB(0, 0, 0)};
    if (index >= WHITE_BRUSH && index <= BLACK_BRUSH) {
        CreateSolidBrush(colors[index]);
    } else if (index == NULL_BRUSH) {
        m_bNull = true;
        m_created = true;
    } else {
        return FALSE;
    }
    m_stockIndex = index;
    return TRUE;
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                       BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                       BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily,
                       const std::string& faceName) {
    LOGFONT lf;
    lf.lfHeight = nHeight;
    lf.lfWidth = nWidth;
    lf.lfEscapement = nEscapement;
    lf.lfOrientation = nOrientation;
    lf.lfWeight = nWeight;
    lf.lfItalic = bItalic;
    lf.lfUnderline = bUnderline;
    lf.lfStrikeOut = cStrikeOut;
    lf.lfCharSet = nCharSet;
    lf.lfOutPrecision = nOutPrecision;
    lf.lfClipPrecision = nClipPrecision;
    lf.lfQuality = nQuality;
    lf.lfPitchAndFamily = nPitchAndFamily;
    lf.lfFaceName = faceName;
    return CreateFontIndirect(lf);
}

BOOL CFont::CreateFontIndirect(const LOGFONT& logFont) {
    m_logFont = logFont;
    m_created = true;
    return TRUE;
}

// Tenths of a point become pixels at the display's resolution, with 96 dpi when none is known. At
// 96 dpi a size of 120 is 12 points, 12 * 96 / 72 = 16, stored as -16. The minus sign marks a
// character height, which ToQFont uses unscaled. The device context plays no part.
BOOL CFont::CreatePointFont(int nPointSize, const std::string& faceName, CDC*) {
    LOGFONT lf;
    int dpi = mor::afx::CurrentDisplay().logPixelsY;
    lf.lfHeight = -static_cast<LONG>(std::lround(nPointSize / 10.0 * (dpi > 0 ? dpi : 96) / 72.0));
    lf.lfFaceName = faceName;
    return CreateFontIndirect(lf);
}

BOOL CFont::CreateStockObject(int index) {
    LOGFONT lf;
    switch (index) {
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
        lf.lfFaceName = "Courier New";
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        lf.lfHeight = 13;
        break;
    case ANSI_VAR_FONT:
        lf.lfFaceName = "MS Sans Serif";
        lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        lf.lfHeight = 13;
        break;
    // ToQFont answers these two with the desktop's own font in bold, so the face and height set
    // here are seen only through GetLogFont.
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
        lf.lfFaceName = "System";
        lf.lfWeight = FW_BOLD;
        lf.lfHeight = 16;
        break;
    default:
        return FALSE;
    }
    CreateFontIndirect(lf);
    m_stockIndex = index;
    return TRUE;
}

// The return value tells whether the font was created, even when pLogFont is null. A font not yet
// created still copies out its default description.
int CFont::GetLogFont(LOGFONT* pLogFont) const {
    if (pLogFont) {
        *pLogFont = m_logFont;
    }
    return m_created ? 1 : 0;
}

CBitmap::CBitmap() : CGdiObject(Kind::Bitmap), m_data(std::make_unique<mor::afx::BitmapData>()) {}

// Defined here because the header only declares BitmapData, and unique_ptr needs the complete type
// to destroy it.
CBitmap::~CBitmap() = default;

// An unknown resource number leaves the earlier contents in place. On success the image is brought
// to 32 bits per pixel, and emptying bits makes GetBitmap report no pixel pointer.
BOOL CBitmap::LoadBitmap(UINT nIDResource) {
    const AfxImage* image = mor::afx::FindImage(mor::afx::ResourceKind::Bitmap, nIDResource);
    if (!image) {
        return FALSE;
    }
    m_data->image = image->image.convertToFormat(QImage::Format_RGB32);
    m_data->bits.clear();
    m_data->flipped = false;
    m_created = true;
    return TRUE;
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight) {
    if (nWidth <= 0 || nHeight <= 0 || nWidth > 16384 || nHeight > 16384) {
        return FALSE;
    }
    m_data->image = QImage(nWidth, nHeight, QImage::Format_RGB32);
    // A new QImage starts with undefined pixels, so it is filled before anyone can read it.
    m_data->image.fill(Qt::black);
    m_data->bits.clear();
    m_data->flipped = false;
    m_created = true;
    return TRUE;
}

// The device context is ignored: the result has 32 bits per pixel whatever it is meant to match.
BOOL CBitmap::CreateCompatibleBitmap(CDC*, int nWidth, int nHeight) {
    return CreateBitmap(nWidth, nHeight);
}

int CBitmap::GetBitmap(BITMAP* pBitMap) const {
    if (!m_created || !pBitMap) {
        return 0;
    }
    const QImage& image = m_data->image;
    pBitMap->bmType = 0;
    pBitMap->bmWidth = image.width();
    pBitMap->bmHeight = image.height();
    // The stride comes from the image, so any row padding is counted; a 32-bit image 10 pixels
    // wide gives 40.
    pBitMap->bmWidthBytes = LONG(image.bytesPerLine());
    pBitMap->bmPlanes = 1;
    pBitMap->bmBitsPixel = WORD(image.depth());
    // The pointer leads into the bitmap's own storage, so the caller must not free it or keep it
    // beyond the bitmap.
    pBitMap->bmBits = m_data->bits.empty() ? nullptr : m_data->bits.data();
    return 1;
}

CSize CBitmap::GetSize() const {
    return CSize(m_data->image.width(), m_data->image.height());
}

namespace mor::afx {

QFont ToQFont(const CFont& font) {
    const LOGFONT& lf = font.m_logFont;
    QFont f;
    if (font.IsStock() &&
        (font.StockIndex() == SYSTEM_FONT || font.StockIndex() == DEVICE_DEFAULT_FONT)) {
        f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        f.setBold(true);
        return f;
    }
    if (!lf.lfFaceName.empty()) {
        f.setFamily(ToQt(lf.lfFaceName));
    }
    // The low two bits hold the pitch and the high four the family. Fixed pitch is tested first
    // and wins over a sans serif family. The hint guides Qt's substitute when the named face is
    // not installed.
    if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH) {
        f.setStyleHint(QFont::Monospace);
    } else if ((lf.lfPitchAndFamily & 0xF0) == FF_SWISS) {
        f.setStyleHint(QFont::SansSerif);
    }
    // A height of 0 sets no size and leaves Qt's default. A cell height of 13 gives 11 pixels
    // (11.05 cut down), and the lower limit of 1 keeps tiny heights from reaching 0, which Qt does
    // not accept.
    if (lf.lfHeight < 0) {
        f.setPixelSize(static_cast<int>(-lf.lfHeight));
    } else if (lf.lfHeight > 0) {
        // A cell height holds the internal leading too.
        f.setPixelSize(std::max(1, static_cast<int>(lf.lfHeight * 0.85)));
    }
    f.setWeight(lf.lfWeight >= 600 ? QFont::Bold : QFont::Normal);
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    return f;
}

} // namespace mor::afx
