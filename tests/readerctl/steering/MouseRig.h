/*
 * Extends the steering rig with a menu, an ImageMenu and a PictureMouse, and fires the picture's
 * mouse handlers directly, with no window events in between. SetUp builds the menu first, then the
 * objects that work on it. Camera choices made by the mouse end in playCameras and in the stored
 * PlayCamera property, where tests can read them. A test lays out a view before it presses, either
 * with SingleView or through control.screen.
 */
#pragma once
// The steering rig with the picture's mouse and the camera-map menu, as the control's form
// makes them; the single view of a live unit or a multi-screen layout laid out by hand.

#include "readerctl/steering/SteeringRig.h"

#include "platform/afx/ScriptedPrompts.h"
#include "readerctl/display/ImageMenu.h"
#include "readerctl/steering/PictureMouse.h"

#include <string>

namespace mor::readerctl::test {

class MouseRig : public SteeringRig {
protected:
    void SetUp() override {
        SteeringRig::SetUp();
        // The mouse goes first because it was built with the image menu, and both go before the
        // menu they were built with is emptied.
        mouse.reset();
        imageMenu.reset();
        menu = vb::VbMenuItem{};
        vb::VbMenuItem& set1 = menu.Add("mnuCamSet1", "Cameras(1-16)");
        vb::VbMenuItem& set2 = menu.Add("mnuCamSet2", "Cameras(17-32)");
        set2.visible = false;
        // Indexes start at 0 and captions at 1: i = 15 gives mnuCam(15) as Camera 16 and
        // mnuCam2(15) as Camera 32.
        for (int i = 0; i < 16; ++i) {
            set1.Add("mnuCam(" + std::to_string(i) + ")", "Camera " + std::to_string(i + 1));
            set2.Add("mnuCam2(" + std::to_string(i) + ")", "Camera " + std::to_string(i + 17));
        }
        for (const char* name : {"mnuZoomIn", "mnuZoomOut", "mnuContrastAdd", "mnuContrastSub",
                                 "mnuIntensityAdd", "mnuIntensityRed", "mnuEnhance", "mnuSharpen",
                                 "mnuBlur", "mnuNormal", "mnuRestoreAll", "mnuAudio"}) {
            menu.Add(name, name).visible = false;
        }
        // The mouse is constructed from *imageMenu, so the image menu has to exist by then.
        imageMenu = std::make_unique<ImageMenu>(control, menu);
        mouse = std::make_unique<PictureMouse>(control, *steering, *imageMenu, menu);
        // Stands in for the control's own setter: it records the choice and stores the property as
        // a byte, in the form SingleView uses.
        mouse->setPlayCamera = [this](int32_t camera) {
            playCameras.push_back(camera);
            control.stored["PlayCamera"] = com::Variant::Byte(uint8_t(camera));
        };
    }

    // The single view of camera `camera`: W 320, H 256 at (2, 15), the picture 329 by 290.
    void SingleView(uint8_t camera = 0) {
        ScreenLayoutState& layout = control.screen.Layout();
        layout.SingleView = 1;
        layout.ScreenMode = 0;
        layout.Viewport = 0;
        layout.ImageWidth = kW;
        layout.ImageHeight = kH;
        layout.CellCount = 1;
        layout.Cells.assign(2, ScreenCell{});
        // The top precedes the left here: 15, 2, the camera, then 15 + 256 = 271.
        layout.Cells[0] = {kTop, kLeft, camera, kTop + kH};
        control.picture1.SetPictureSize(kW + 9, kH + 34);
        control.stored["PlayCamera"] = com::Variant::Byte(camera);
    }

    // The handler takes the button and shift first, this helper the point. A right click has to
    // spell out the shift: Down(x, y, 0, 2).
    void Down(float x, float y, int16_t shift = 0, int16_t button = 1) {
        control.picture1.onMouseDown(button, shift, x, y);
    }
    void Move(float x, float y, int16_t button = 1) {
        control.picture1.onMouseMove(button, 0, x, y);
    }
    void Up(float x, float y, int16_t button = 1) { control.picture1.onMouseUp(button, 0, x, y); }

    static constexpr int32_t kW = 320;
    static constexpr int32_t kH = 256;
    static constexpr int32_t kLeft = 2;
    static constexpr int32_t kTop = 15;
    // The picture's centre, well inside the steering zone.
    static constexpr float kX = kLeft + kW / 2;
    // 15 + 256 / 2 = 143, with kX at 2 + 320 / 2 = 162.
    static constexpr float kY = kTop + kH / 2;

    // Members are destroyed in reverse order, so the mouse goes before the image menu and the menu
    // goes last.
    vb::VbMenuItem menu;
    std::unique_ptr<ImageMenu> imageMenu;
    std::unique_ptr<PictureMouse> mouse;
    // Grows with every choice; a test that loops over cases clears it between them.
    std::vector<int32_t> playCameras;
};

} // namespace mor::readerctl::test
