#pragma once
// The title picture that covers the main window while the operator logs in. The main frame
// owns one: its constructor loads "splash.bmp" of the working folder (twice, as two images;
// the second is kept and never drawn), the frame's creation makes the hidden pop-up, and the
// login shows it (5) and hides it (0).

#include "platform/afx/Wnd.h"
#include "platform/base/Result.h"
#include "platform/imaging/Picture.h"

#include <functional>
#include <string>

class CSplashWnd : public CWnd {
public:
    // Loads a picture file into a handle; tests replace it to make one load fail.
    using PictureLoader =
        std::function<mor::Result<void>(mor::imaging::Picture& picture, const std::string& file)>;

    static constexpr const char* kPictureFile = "splash.bmp";
    static constexpr UINT_PTR kTimerId = 3;
    static constexpr UINT kTimerMs = 6000;

    CSplashWnd();
    explicit CSplashWnd(PictureLoader loader);
    ~CSplashWnd() override;

    using CWnd::Create; // the window's own creation stays callable
    // A hidden pop-up with an empty title at (0, 0), `width` by `height`, owned by the frame.
    BOOL Create(CWnd* pParentWnd, int width, int height);
    // 5 shows the window and starts timer 3 (6000 ms); 0 hides it and stops the timer.
    virtual BOOL Show(int nCmdShow);

    void OnPaint() override;

    const mor::imaging::Picture& FirstImage() const { return m_FirstImage; }
    const mor::imaging::Picture& SecondImage() const { return m_SecondImage; }

    // The file name relative to the working folder, found without regard to case.
    static mor::Result<void> LoadFromWorkingFolder(mor::imaging::Picture& picture,
                                                   const std::string& file);

private:
    mor::imaging::Picture m_FirstImage;
    mor::imaging::Picture m_SecondImage;
};
