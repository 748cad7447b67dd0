/*
 * Keeps a form's position with the container under the name in its template, turning twips into
 * pixels on loading and pixels into twips on saving.
 */
#include "readerctl/browse/FormPlace.h"

#include "platform/afx/Wnd.h"
#include "platform/vb/VbForm.h"
#include "readerctl/core/ControlContext.h"

#include <string>

namespace mor::readerctl {

void LoadFormPlace(ControlContext& control, vb::VbForm& form) {
    const vb::VbFormTemplate* layout = form.Template();
    int32_t left = 0, top = 0, unused = 0;
    control.Raise().AskStringDataCommand(ContainerData::WindowPlace,
                                         layout ? layout->name : std::string(), left, top, unused);
    // Without a window handle the container is still asked, but nothing is moved.
    if (form.GetSafeHwnd()) {
        form.SetWindowPos(nullptr, vb::TwipsToPixels(left), vb::TwipsToPixels(top), 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER);
    }
}

void SaveFormPlace(ControlContext& control, vb::VbForm& form) {
    const vb::VbFormTemplate* layout = form.Template();
    int32_t left = 0, top = 0, state = 0;
    // A form without a window handle is still reported, with zeros for its place and state.
    if (form.GetSafeHwnd()) {
        CRect place;
        form.GetWindowRect(&place);
        left = vb::PixelsToTwips(place.left);
        top = vb::PixelsToTwips(place.top);
        state = form.IsIconic() ? 1 : form.IsZoomed() ? 2 : 0;
    }
    control.Raise().GenericStringDataCommand(
        ContainerData::SaveWindowPlace, layout ? layout->name : std::string(), left, top, state);
}

} // namespace mor::readerctl
