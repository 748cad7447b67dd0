/*
 * Answers questions about screen size, bar sizes and the work area through one replaceable
 * provider. CurrentDisplay calls the provider that SetDisplayProvider installed, or QueryDisplay
 * when there is none, and GetSystemMetrics and SystemParametersInfo build on it. ScopedDisplayInfo
 * installs a fixed answer and puts the former provider back, so nested scopes must end in reverse
 * order. The provider and the application's work area are held for the whole process.
 */
#include "platform/afx/DisplayInfo.h"

#include "platform/afx/AfxTypes.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QScreen>

namespace mor::afx {
namespace {

DisplayProvider& Provider() {
    static DisplayProvider provider;
    return provider;
}

// The application's work area; empty while it set none.
CRect& ApplicationWorkArea() {
    static CRect area;
    return area;
}

} // namespace

DisplayInfo QueryDisplay() {
    DisplayInfo info;
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the sizes stay 0 and logPixelsY keeps its default of 96.
    if (screen) {
        info.screenWidth = screen->geometry().width();
        info.screenHeight = screen->geometry().height();
        info.bitsPerPixel = screen->depth();
        info.logPixelsY = static_cast<int>(screen->logicalDotsPerInchY());
    }
    QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    info.systemFontHeight = metrics.height();
    info.systemFontWidth = metrics.averageCharWidth();
    return info;
}

DisplayProvider SetDisplayProvider(DisplayProvider provider) {
    // The moved-from slot holds an unspecified value until the next line fills it, so the two
    // lines belong together.
    DisplayProvider previous = std::move(Provider());
    Provider() = std::move(provider);
    return previous;
}

DisplayInfo CurrentDisplay() {
    return Provider() ? Provider()() : QueryDisplay();
}

ScopedDisplayInfo::ScopedDisplayInfo(DisplayInfo info)
    : m_previous(SetDisplayProvider([info] { return info; })) {}

ScopedDisplayInfo::~ScopedDisplayInfo() {
    SetDisplayProvider(std::move(m_previous));
}

} // namespace mor::afx

int GetSystemMetrics(int nIndex) {
    mor::afx::DisplayInfo info = mor::afx::CurrentDisplay();
    switch (nIndex) {
    case SM_CXSCREEN:
        return info.screenWidth;
    case SM_CYSCREEN:
        return info.screenHeight;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 16;
    case SM_CYCAPTION:
    case SM_CYMENU:
        return 19;
    default:
        return 0;
    }
}

BOOL SystemParametersInfo(UINT uiAction, UINT, CRect* pRect, UINT) {
    if (pRect == nullptr) {
        return FALSE;
    }
    CRect& application = mor::afx::ApplicationWorkArea();
    switch (uiAction) {
    case SPI_SETWORKAREA:
        // An empty rectangle of whatever coordinates is stored as the plain empty one, which
        // SPI_GETWORKAREA reads as none set.
        application = pRect->IsRectEmpty() ? CRect() : *pRect;
        return TRUE;
    case SPI_GETWORKAREA: {
        const mor::afx::DisplayInfo info = mor::afx::CurrentDisplay();
        CRect area(0, 0, info.screenWidth, info.screenHeight);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect available = screen->availableGeometry();
            // Right and bottom are computed because QRect::right() is the last pixel inside, while
            // a CRect ends one past it: left 0 and width 1920 must give 1920, not 1919.
            area = CRect(available.left(), available.top(), available.left() + available.width(),
                         available.top() + available.height());
        }
        if (!application.IsRectEmpty()) {
            CRect within;
            // When the two areas do not overlap, the screen's area stands and the application's is
            // ignored.
            if (within.IntersectRect(area, application)) {
                area = within;
            }
        }
        *pRect = area;
        return TRUE;
    }
    default:
        return FALSE;
    }
}
