#pragma once
// Dome steering from the control: the steering state (what motion is wanted, what the pump last
// handed over, the one-shot action waiting), the container's Send_PTZ_Command, the pump that
// turns the state into dome messages every 250 ms (tmrPTZ), and the on-screen gestures that
// write the same state: a drag steers, a press by the border nudges, a double-click slews, and
// an armed zoom box zooms in.
//
// The pump hands its messages to the dome console and then waits: building request 142 or 190
// starts it again, so one pass's messages are out before the next pass looks.

#include "readerctl/core/CommandRow.h"

#include <cstdint>

namespace mor::vb {
struct VbLabel;
struct VbLine;
struct VbShape;
class VbTimer;
} // namespace mor::vb

namespace mor::readerctl {

class ControlContext;
class frmPanTiltZoom;

// The drag marks on Picture1, made by the control's form.
struct SteeringMarks {
    vb::VbLine* line1 = nullptr;
    vb::VbShape* shape1 = nullptr;
    vb::VbLabel* lblSpeed = nullptr;
    vb::VbShape* shape2 = nullptr;
};

// Direction codes 0 to 9 (the motor of the message), or none.
inline constexpr int16_t kNoMotion = 12;
// One-shot actions.
enum PtzAction : int16_t {
    kActionNone = 12,
    kStorePreset = 13,
    kGoToPreset = 14,
    kAutoZoomIn = 15,
    kPreviousView = 16,
    kZoomAll = 17,
    kNudgeUp = 18,
    kNudgeDown = 19,
    kNudgeLeft = 20,
    kNudgeRight = 21,
    kAutoSlew = 22,
};
// Drag kinds.
enum PtzDrag : int16_t {
    kDragPanTilt = 1,
    kDragZoom = 2,
    kDragFocus = 3,
    kDragIris = 4,
    kDragNone = 5,
};

class PtzSteering {
public:
    PtzSteering(ControlContext& control, SteeringMarks marks);
    ~PtzSteering();
    PtzSteering(const PtzSteering&) = delete;
    PtzSteering& operator=(const PtzSteering&) = delete;

    // The state the pump reads.
    int16_t PtzDirection = kNoMotion;
    int16_t PtzSpeed = 0;
    int16_t PtzSentDirection = kNoMotion;
    int16_t PtzSentSpeed = 0;
    bool PtzStopSent = false;
    int16_t PtzDragKind = kDragPanTilt;
    int16_t PtzPendingAction = kActionNone;
    int16_t PtzPresetNumber = 0;
    uint8_t PtzTargetX = 0;
    uint8_t PtzTargetY = 0;
    uint8_t PtzTargetWidth = 0;
    // The drag, in pixels of Picture1.
    float PtzPressX = 0;
    float PtzPressY = 0;
    float PtzDragDX = 0;
    float PtzDragDY = 0;
    float PtzPressOffsetX = 0;
    float PtzPressOffsetY = 0;
    bool PtzPressInPicture = false;
    bool PtzDragStarted = false;
    bool ZoomBoxArmed = false;
    bool ZoomBoxActive = false;

    // The container's method: it only writes the state.
    void Send_PTZ_Command(int16_t buttonState, int16_t commandType, int16_t number);
    // Hides the marks, stops a running motion, clears the state and starts the pump in live
    // mode of a connection of role 0 (stops it otherwise).
    void ResetPtzSteering();
    // Set up once the first reset ran.
    bool Ready() const { return m_ready; }

    // The pump.
    void tmrPTZ_Timer();
    void SendPtzMotorCommands();

    // Gestures of the single-camera view.
    // The press point against the picture area, and the target of a slew there.
    void SetPressTarget(float x, float y);
    void BeginPtzDrag(int16_t shift, float x, float y);
    void TrackPtzDrag(float x, float y);
    void EndPtzDrag(float x, float y);
    void Picture1_DblClick();
    int16_t DragKindFromShift(int16_t shift);
    int16_t ShowDragSpeed(float a, float b);
    static float ClampDragLength(float d);

    // Rows 145 to 147 of Custom.
    CommandRows Commands();

    // The dome console, made on first use.
    frmPanTiltZoom& PanTiltZoom();

private:
    void SendPtzMotorMessage(int16_t direction, bool start);
    void SendPtzPresetMessage(uint8_t command, uint8_t preset);
    void SendPtzTrackMessage(uint8_t command, uint8_t x, uint8_t y, uint8_t width);
    void StopPump();
    vb::VbTimer* Pump();
    void DrawZoomBox(float x, float y);
    void DrawDragLine(float x, float y);
    void HideDragMarks();
    void ShowDirectionLine();
    void EndZoomBox(float x, float y);

    // The picture area: the single view's cell.
    struct Area {
        float left = 0;
        float top = 0;
        float width = 0;
        float height = 0;
        bool Contains(float x, float y) const {
            return left <= x && x <= left + width && top <= y && y <= top + height;
        }
    };
    Area PictureArea() const;

    ControlContext& m_control;
    SteeringMarks m_marks;
    bool m_ready = false;
};

} // namespace mor::readerctl
