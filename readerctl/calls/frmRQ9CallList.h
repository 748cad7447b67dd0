#pragma once
// The operator's screen of the mobile units that called and are still connected ("RQ9  Alarm
// Screen"): one row per call, keyed "Rec" and the call's slot, drawn red while pending and
// green once accepted. From it the operator accepts a call, views it live, disconnects the
// vehicle, and notes the IR number, comments and the actions taken, which go out with the
// disconnection of an accepted call. The window never talks to a unit or a database: its
// events do, through the call handler. Closing it only hides it.

#include "platform/vb/VbForm.h"
#include "readerctl/core/ContainerEvents.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace mor::vb {
class VbComboBox;
class VbListView;
class VbTimer;
} // namespace mor::vb

namespace mor::readerctl {

// What the call list asks of its owner (onGeneric), with a call's slot.
enum class CallListCommand : int32_t {
    ViewLive = 0,
    Disconnect = 1,
    Accept = 2,
    End = 3,
    NoCallLive = 5, // view live on a pending call, a click in the list, a row gone
};

class frmRQ9CallList : public vb::VbForm {
public:
    static const vb::VbFormTemplate kTemplate;
    static constexpr int kCalls = 8;
    static constexpr int kCommentsLimit = 256;
    // Row colours, 0x00BBGGRR.
    static constexpr uint32_t kPendingColour = 0x6464FF;  // red 255, green 100, blue 100
    static constexpr uint32_t kAcceptedColour = 0x32C832; // red 50, green 200, blue 50

    struct Services {
        // The container's two badge texts (its badge identity and the text shown beside it).
        std::function<std::pair<std::string, std::string>()> badgeTexts;
        // The actions file of the settings; empty or missing: no actions to choose.
        std::function<std::string()> actionFileName;
        // The current date and time as text; by default the clock's local time in the general
        // date form.
        std::function<std::string()> nowText;
    };

    // One call's notes, by its slot.
    struct CallEntry {
        // -1 pending, 0 accepted.
        int16_t Status = -1;
        std::string Comments;
        // Element 0 stays empty; the actions are 1 to n, each with its time.
        std::vector<std::string> Actions{""};
        std::vector<std::string> ActionTimes{""};
        std::string Triggered;
        std::string Received;
        std::string Acknowledge;
        std::string FileName;
        std::string IRNumber;
        std::string Badge;
    };

    explicit frmRQ9CallList(Services services = {});
    ~frmRQ9CallList() override;

    void AddCallerToList(const std::string& caller, int32_t slot);
    // 0 receive time, 1 vehicle, 2 description, 3 status, 4 the row goes, 100 file name,
    // 101 trigger time; others nothing.
    void UpdateCallerInList(int32_t command, int32_t slot, const std::string& text);

    const CallEntry& Entry(int slot) const { return m_calls.at(size_t(slot)); }
    vb::VbListView* CallRows() const;
    vb::VbListView* ActionRows() const;
    vb::VbComboBox* ActionBox() const;
    vb::VbTimer* RecoverTimer() const;
    std::string BoxText(const std::string& name) const;
    void SetBoxText(const std::string& name, const std::string& text);

    // Lets the window unload for good (its owner goes); until then an unload only hides it.
    void Release();

    // A CallListCommand and its slot (0 for NoCallLive).
    std::function<void(int32_t& command, int32_t& data)> onGeneric;
    // The notes of an accepted call being disconnected.
    std::function<void(int32_t& slot, std::string& acknowledge, std::string& irNumber,
                       std::string& comments, std::vector<std::string>& actions,
                       std::vector<std::string>& actionTimes)>
        onAlarmSettings;

private:
    void Form_Load();
    void LoadActions();
    // The slot of the selected row, -1 for none.
    int SelectedSlot() const;
    void ShowSelectedCall();
    void ClearCallDetails();
    void FillActionList();
    void ColourSelectedRow(uint32_t colour);
    void RemoveCall(int32_t slot);
    void RaiseGeneric(CallListCommand command, int32_t data);

    void cmdAccept_Click();
    void cmdView_Click();
    void cmdHangup_Click();
    void cmdAdd_Click();
    void cmdClear_Click();
    void ListView1_ItemClick();
    void TextChanged(const std::string& name);

    std::string Now() const;

    Services m_services;
    std::array<CallEntry, kCalls> m_calls;
    bool m_released = false;
};

} // namespace mor::readerctl
