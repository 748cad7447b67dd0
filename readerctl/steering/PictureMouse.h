#pragma once
// The mouse on Picture1. In the single-camera view of live video the left button steers the
// dome; in the multi-screen views a click shows the cell's camera alone and a right click opens
// the camera map menu over the cell. The container hears no mouse events: a camera chosen is
// told by GenericCommand 19 and 17.

#include <cstdint>
#include <functional>
#include <optional>

namespace mor::vb {
struct VbMenuItem;
}

namespace mor::readerctl {

class ControlContext;
class ImageMenu;
class PtzSteering;

class PictureMouse {
public:
    // Hooks Picture1's mouse events.
    PictureMouse(ControlContext& control, PtzSteering& steering, ImageMenu& menu,
                 vb::VbMenuItem& mnuCameraMap);

    // Shows a camera alone, as the PlayCamera property does.
    std::function<void(int32_t camera)> setPlayCamera;

    void Picture1_MouseDown(int16_t button, int16_t shift, float x, float y);
    void Picture1_MouseMove(int16_t button, int16_t shift, float x, float y);
    void Picture1_MouseUp(int16_t button, int16_t shift, float x, float y);
    void Picture1_DblClick();

    // The cell of a multi-screen view under a point; none between or outside the cells.
    std::optional<int32_t> HitCell(float x, float y) const;

private:
    bool SteersOnPicture(int16_t button) const;
    void PrepareBigCellMenu();
    void PrepareGridMenu();
    void ShowFirstCameras(int shown);
    void OpenMenu(int32_t cell, float x, float y);
    void ShowCameraAlone(int32_t cell);

    ControlContext& m_control;
    PtzSteering& m_steering;
    ImageMenu& m_menu;
    vb::VbMenuItem& m_mnuCameraMap;
};

} // namespace mor::readerctl
