#include "console/frame/StillFileNotice.h"

#include "platform/afx/PaintScope.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"
#include "platform/win/WinPath.h"

bool StillFileNotice::Load(mor::imaging::Picture& picture, const std::string& name,
                           const Log& log) {
    // Where the still was saved: beside the users' folder of its login, whatever other
    // spelling of that folder's name lies beside it now.
    const auto file = mor::win::FileUnderAnySpelling(name);
    if (file && picture.Load(file.value())) {
        m_told.clear();
        return true;
    }
    if (m_told != name) {
        m_told = name;
        if (log) {
            log(mor::Format("Capture File Name %s", name.c_str()));
        }
        mor::afx::CallAfterPaint([] { AfxMessageBox(kNoSuchFile); });
    }
    return false;
}
