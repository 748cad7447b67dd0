#pragma once
// Playing the alarms selected in the alarm log: each engine step shows the next or previous
// image of the open alarm database in its camera's cell and names it to the container. Also
// the step of a control that serves (or waits to serve) a remote viewer, which shows nothing.

#include <cstdint>
#include <string>

namespace mor::readerctl {

class ControlContext;
class clsAlmDBAccess;
struct PlayState;

class AlarmPlayback {
public:
    // The play state is playback's, handed over by it.
    AlarmPlayback(ControlContext& control, PlayState& play) : m_control(control), m_play(play) {}

    // The alarm database open in the alarm monitor; none when it is closed.
    void SetDatabase(clsAlmDBAccess* database) { m_database = database; }
    clsAlmDBAccess* Database() const { return m_database; }

    // 0: the next image; any other value: the previous one. A failed read ends play.
    void ShowAlarmImage(int16_t backward);
    // The step of a control in server mode: the message, the stop after a single step, no
    // picture. Both directions are the same step.
    void StepAlarmIndexForward();
    void StepAlarmIndexBack();

private:
    // Whether the step may go on to show: the cell of the camera in the multi-camera view.
    bool TakeCell(int32_t camera);
    void EndSingleStep();

    ControlContext& m_control;
    PlayState& m_play;
    clsAlmDBAccess* m_database = nullptr;
};

// The name of an alarm's image kind: "Main", "Pre", "Post" and their video-loss forms, or
// "??? - " for a kind this control does not know.
std::string AlarmTypeText(int32_t alarmType);

} // namespace mor::readerctl
