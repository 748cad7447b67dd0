#pragma once
// The wait box: the small window the control shows while a long request to a unit is under
// way ("Processing Request...", or the text the control sets), with the download animation of
// the application folder when there is one. The control sets its text, places it, shows it
// (modal or not) and unloads it itself; the user cannot close it: every close request is
// refused, whichever way it comes (title bar, window manager). One serves the whole library.

#include "platform/vb/VbForm.h"

#include <string>

namespace mor::readerctl {

class frmInfo : public vb::VbForm {
public:
    static const vb::VbFormTemplate kTemplate;

    frmInfo();

    // The text shown instead of the default one at the next load; used once, then cleared.
    void SetTextInfo(std::string text) { m_textInfo = std::move(text); }
    // Reading gives an empty text, as the window keeps none to give.
    std::string TextInfo() const { return {}; }

    // The application folder; its "download.avi" plays while the box is up.
    std::string AppFolder;

private:
    void Form_Load();
    std::string m_textInfo;
};

// The library's wait box on this thread.
frmInfo& WaitBox();

} // namespace mor::readerctl
