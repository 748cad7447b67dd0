/*
 * Loads the title picture and paints it in a borderless pop-up. The constructor fills both images
 * through a loader, Create makes the window, and Show switches it together with its timer. A
 * failed load brings a message but still leaves a constructed object.
 */
#include "console/dialogs/splash/CSplashWnd.h"

#include "platform/afx/DC.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/Resources.h"
#include "platform/win/WinPath.h"

CSplashWnd::CSplashWnd() : CSplashWnd(&CSplashWnd::LoadFromWorkingFolder) {}

CSplashWnd::CSplashWnd(PictureLoader loader) {
    if (!loader(m_FirstImage, kPictureFile)) {
        AfxMessageBox("Could Not Load First Title Bitmap");
        // The second load is not tried: one message at start-up is enough.
        m_SecondImage.Free();
        return;
    }
    if (!loader(m_SecondImage, kPictureFile)) {
        AfxMessageBox("Could Not Load Second Title Bitmap");
    }
}

CSplashWnd::~CSplashWnd() {
    m_FirstImage.Free();
    m_SecondImage.Free();
    if (m_hWnd) {
        DestroyWindow();
    }
}

mor::Result<void> CSplashWnd::LoadFromWorkingFolder(mor::imaging::Picture& picture,
                                                    const std::string& file) {
    // A name that cannot be turned into a path returns its error as a failed load does, so the
    // constructor reports both alike.
    mor::Result<std::filesystem::path> native = mor::win::ToNativePath(file);
    if (!native) {
        return native.error();
    }
    return picture.Load(native.value());
}

BOOL CSplashWnd::Create(CWnd* pParentWnd, int width, int height) {
    // The window colour behind the picture, as the system paints a window.
    const std::string className = AfxRegisterWndClass(
        CS_HREDRAW | CS_VREDRAW, mor::afx::StandardCursor(IDC_ARROW), RGB(255, 255, 255), nullptr);
    // The style lacks WS_VISIBLE, so the window stays hidden until Show.
    return CreateEx(0, className.c_str(), "", WS_POPUP, CRect(0, 0, width, height), pParentWnd, 0);
}

BOOL CSplashWnd::Show(int nCmdShow) {
    // Any value but SW_HIDE starts the timer, and nCmdShow reaches ShowWindow unchanged.
    if (nCmdShow == SW_HIDE) {
        KillTimer(kTimerId);
    } else {
        SetTimer(kTimerId, kTimerMs);
    }
    return ShowWindow(nCmdShow);
}

void CSplashWnd::OnPaint() {
    CPaintDC dc(this);
    m_FirstImage.Draw(dc);
}
