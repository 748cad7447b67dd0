/*
 * Copies the control's picture into two picture boxes and passes help requests on to the
 * container, both through a ControlContext held by reference, which must outlive the object.
 */
#include "readerctl/display/frmVidmoraStudio.h"

#include "platform/vb/VbPrompts.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/UserTexts.h"

namespace mor::readerctl {

frmVidmoraStudio::frmVidmoraStudio(ControlContext& control) : m_control(control) {}

void frmVidmoraStudio::LoadNewImage() {
    vb::VbPictureBox& source = m_control.Picture1();
    // An empty image ends here, before either box is touched, so both keep their content.
    const CSize size = source.ImageSize();
    if (size.cx <= 0 || size.cy <= 0) {
        vb::MsgBox(GetResText(TextId::UnableToLoadImage) + "the picture is empty", vb::vbOKOnly,
                   GetResText(TextId::Message));
        return;
    }
    LEAD1.SetBackColor(source.BackColor());
    for (vb::VbPictureBox* target : {&LEAD1, &LEAD2}) {
        // Sized before the copy, so the whole image has room.
        target->SetPictureSize(size.cx, size.cy);
        target->ImageDC().BitBlt(0, 0, size.cx, size.cy, &source.ImageDC(), 0, 0, SRCCOPY);
        target->Refresh();
    }
}

void frmVidmoraStudio::ShowHelp(int32_t contextId) {
    m_control.Raise().GenericStringDataCommand(ContainerData::ShowHelp, "", contextId, 0, 0);
}

} // namespace mor::readerctl
