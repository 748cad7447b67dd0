/*
 * Carries out the clicks of the camera-map menu. The constructor finds each item by name and ties
 * its click to a method here. The camera items write the camera tables of the current display and
 * lay the picture out again. The contrast, intensity, enhance, sharpen and blur items go through
 * SelectedRecord to the selected camera's shared record, set a flag there and call
 * ApplyImageAdjustment. MenuCell must hold the cell in question before a camera item runs.
 */
#include "readerctl/display/ImageMenu.h"

#include "platform/vb/VbMenu.h"
#include "platform/vb/VbPictureBox.h"
#include "platform/win/Warning.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DisplayService.h"
#include "readerctl/core/LibraryAudio.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UnitLinkService.h"
#include "readerctl/display/ScreenLayout.h"

#include <algorithm>
#include <string>

namespace mor::readerctl {

namespace {

// Contrast and intensity move one step a click between -10 and 10; sharpening only rises, up to
// 10, and comes down by a reset.
constexpr int32_t kLevelLimit = 10;
constexpr int32_t kBlurLevel = 3;

// The record the menu works on; none before the first right click or for a camera outside
// 0-31, so that such a click changes nothing.
CameraRecord* SelectedRecord() {
    const int32_t camera = Tables().SelectedCamera;
    if (camera < 0 || camera >= kCameraCount) {
        win::ReportWarning("image menu: no camera selected (" + std::to_string(camera) + ")");
        return nullptr;
    }
    // Points into the shared table, so what a handler changes through it is the stored record
    // itself.
    return &Tables().CameraTable[size_t(camera)];
}

constexpr const char* kAdjustItems[] = {
    "mnuZoomIn",       "mnuZoomOut",      "mnuSeparator1", "mnuContrastAdd", "mnuContrastSub",
    "mnuIntensityAdd", "mnuIntensityRed", "mnuSeparator2", "mnuNormal",      "mnuSharpen",
    "mnuEnhance",      "mnuBlur",         "mnuSeparator4", "mnuRestoreAll",
};

} // namespace

// The click handlers hold `this`, so the object must outlive the last click of the menu. An item
// the menu lacks is passed over. The second set of camera items continues the first: mnuCam(3)
// stands for camera 3, mnuCam2(3) for camera 19.
ImageMenu::ImageMenu(ControlContext& control, vb::VbMenuItem& mnuCameraMap)
    : m_control(control), m_menu(mnuCameraMap) {
    for (int i = 0; i < 16; ++i) {
        if (vb::VbMenuItem* item = Item(("mnuCam(" + std::to_string(i) + ")").c_str())) {
            item->onClick = [this, i] { mnuCam_Click(i); };
        }
        if (vb::VbMenuItem* item = Item(("mnuCam2(" + std::to_string(i) + ")").c_str())) {
            item->onClick = [this, i] { mnuCam2_Click(i); };
        }
    }
    const std::pair<const char*, void (ImageMenu::*)()> handlers[] = {
        {"mnuZoomIn", &ImageMenu::mnuZoomIn_Click},
        {"mnuZoomOut", &ImageMenu::mnuZoomOut_Click},
        {"mnuContrastAdd", &ImageMenu::mnuContrastAdd_Click},
        {"mnuContrastSub", &ImageMenu::mnuContrastSub_Click},
        {"mnuIntensityAdd", &ImageMenu::mnuIntensityAdd_Click},
        {"mnuIntensityRed", &ImageMenu::mnuIntensityRed_Click},
        {"mnuEnhance", &ImageMenu::mnuEnhance_Click},
        {"mnuSharpen", &ImageMenu::mnuSharpen_Click},
        {"mnuBlur", &ImageMenu::mnuBlur_Click},
        {"mnuNormal", &ImageMenu::mnuNormal_Click},
        {"mnuRestoreAll", &ImageMenu::mnuRestoreAll_Click},
        {"mnuAudio", &ImageMenu::mnuAudio_Click},
    };
    for (const auto& [name, handler] : handlers) {
        if (vb::VbMenuItem* item = Item(name)) {
            // The handler is captured by value, because the table it comes from ends with the
            // constructor.
            item->onClick = [this, handler] { (this->*handler)(); };
        }
    }
}

vb::VbMenuItem* ImageMenu::Item(const char* name) {
    return m_menu.Find(name);
}

// Wipes the picture, then asks for the current layout again so that changed camera tables take
// effect.
void ImageMenu::RelayOut() {
    m_control.Picture1().Cls();
    m_control.Display().ShowLayout(m_control.Display().Layout().ScreenMode);
}

void ImageMenu::mnuCam_Click(int index) {
    if (index < 0 || index >= kCameraCount) {
        return;
    }
    DisplayService& display = m_control.Display();
    const ScreenLayoutState& layout = display.Layout();
    const LayoutShape* shape = FindLayoutShape(layout.ScreenMode);
    // No table means that the layout shows one camera or its cameras in order: nothing is
    // exchanged then, but the redraw and the request at the end still happen.
    const std::optional<size_t> table =
        shape == nullptr || layout.ScreenMode == 0
            ? std::nullopt
            : CamMapTable(layout.ScreenMode, shape->cameras, m_control.Source(),
                          m_control.Settings().Bandwidth.ShowRq9Menus);
    if (table) {
        const auto& camMap = CurrentDisplay().camMap;
        // Cells is made one entry longer than the layout has cells, so the search stops at the
        // layout's own count.
        const size_t searched = std::min<size_t>(size_t(shape->cells), layout.Cells.size());
        std::optional<size_t> showing;
        for (size_t c = 0; c < searched; ++c) {
            if (layout.Cells[c].Camera == index) {
                showing = c;
                break;
            }
        }
        if (*table < camMap.size() && MenuCell < camMap[*table].size()) {
            // Read before it is overwritten, for the exchange. With camera 2 in cell 0 and camera
            // 5 in cell 3, choosing 5 for cell 0 writes 5 there and 2 into cell 3. Choosing the
            // camera the cell already has writes the same number twice and changes nothing.
            const uint8_t old = camMap[*table][MenuCell];
            display.SetCamMapEntry(*table, MenuCell, uint8_t(index));
            if (showing) {
                display.SetCamMapEntry(*table, *showing, old);
            }
        } else {
            win::ReportWarning("image menu: camera table " + std::to_string(*table) +
                               " has no cell " + std::to_string(MenuCell));
        }
    }
    RelayOut();
    m_control.UnitLink().Requests().Set(RequestFlag::CameraMask106);
}

void ImageMenu::mnuContrastAdd_Click() {
    if (CameraRecord* record = SelectedRecord()) {
        record->AdjustFlags |= kAdjustContrast;
        // At level 10 a further click keeps 10, while the flag is set all the same.
        record->ContrastLevel = std::min(record->ContrastLevel + 1, kLevelLimit);
        ApplyImageAdjustment(kAdjustContrast, record->ContrastLevel);
    }
}

void ImageMenu::mnuContrastSub_Click() {
    if (CameraRecord* record = SelectedRecord()) {
        record->AdjustFlags |= kAdjustContrast;
        record->ContrastLevel = std::max(record->ContrastLevel - 1, -kLevelLimit);
        ApplyImageAdjustment(kAdjustContrast, record->ContrastLevel);
    }
}

void ImageMenu::mnuIntensityAdd_Click() {
    if (CameraRecord* record = SelectedRecord()) {
        record->AdjustFlags |= kAdjustIntensity;
        record->IntensityLevel = std::min(record->IntensityLevel + 1, kLevelLimit);
        ApplyImageAdjustment(kAdjustIntensity, record->IntensityLevel);
    }
}

void ImageMenu::mnuIntensityRed_Click() {
    if (CameraRecord* record = SelectedRecord()) {
        record->AdjustFlags |= kAdjustIntensity;
        record->IntensityLevel = std::max(record->IntensityLevel - 1, -kLevelLimit);
        ApplyImageAdjustment(kAdjustIntensity, record->IntensityLevel);
    }
}

void ImageMenu::mnuEnhance_Click() {
    if (CameraRecord* record = SelectedRecord()) {
        record->AdjustFlags |= kAdjustEnhance;
        // Enhancing is on or off and has no level in the record; the call takes a reference, so it
        // needs a variable to bind to.
        int32_t one = 1;
        ApplyImageAdjustment(kAdjustEnhance, one);
    }
}

void ImageMenu::mnuSharpen_Click() {
    if (CameraRecord* record = SelectedRecord()) {
        record->AdjustFlags |= kAdjustSharpen;
        record->SharpenLevel = std::min(record->SharpenLevel + 1, kLevelLimit);
        ApplyImageAdjustment(kAdjustSharpen, record->SharpenLevel);
    }
}

void ImageMenu::mnuBlur_Click() {
    if (CameraRecord* record = SelectedRecord()) {
        record->AdjustFlags |= kAdjustBlur;
        // Set, not stepped: a second click leaves the same level.
        record->BlurLevel = kBlurLevel;
        ApplyImageAdjustment(kAdjustBlur, record->BlurLevel);
    }
}

// Resets the selected camera alone and, unlike mnuRestoreAll_Click, does not lay the picture out
// again.
void ImageMenu::mnuNormal_Click() {
    if (CameraRecord* record = SelectedRecord()) {
        if (record->ZoomState != 0) {
            mnuZoomOut_Click();
        }
        ResetCameraRecord(*record);
    }
}

void ImageMenu::mnuRestoreAll_Click() {
    ResetCameraTable();
    RelayOut();
}

void ImageMenu::mnuAudio_Click() {
    // The new state is the opposite of the present one: with the sound off, switchOn is true,
    // SetAudioOff gets false and the event carries 1.
    const bool switchOn = CurrentAudio().off;
    LibraryAudio::SetAudioOff(!switchOn);
    m_control.Raise().GenericStringDataCommand(ContainerData::AudioSwitched, "", switchOn ? 1 : 0,
                                               0, 0);
}

// The items become visible for any camera number; one outside 0 to 31 only leaves the enabled
// state of mnuEnhance as it was.
void ImageMenu::ShowAdjustItems(int32_t camera) {
    for (const char* name : kAdjustItems) {
        if (vb::VbMenuItem* item = Item(name)) {
            item->visible = true;
        }
    }
    if (camera < 0 || camera >= kCameraCount) {
        return;
    }
    if (vb::VbMenuItem* enhance = Item("mnuEnhance")) {
        // Enhancing cannot be applied twice: the item is greyed once the camera's flag is set,
        // until a reset clears it.
        enhance->enabled = (Tables().CameraTable[size_t(camera)].AdjustFlags & kAdjustEnhance) == 0;
    }
}

void ImageMenu::HideAdjustItems() {
    // Handled by itself because kAdjustItems does not list this separator.
    if (vb::VbMenuItem* separator = Item("mnuSeparator3")) {
        separator->visible = false;
    }
    for (const char* name : kAdjustItems) {
        if (vb::VbMenuItem* item = Item(name)) {
            item->visible = false;
        }
    }
}

// The level comes by reference, either a field of the record or a local of the caller, and is left
// unchanged.
com::Variant ImageMenu::ApplyImageAdjustment(int32_t kind, int32_t& value) {
    (void)kind;
    (void)value;
    return com::Variant();
}

} // namespace mor::readerctl
