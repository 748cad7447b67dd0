// The alarm monitor hooked to the control: its row of CustomWithString (132), its alarm log and
// settings windows, and what it asks of playback, the unit link and the container.
#include "readerctl/control/Vidmora.h"

#include "readerctl/calls/AlarmCalls.h"
#include "readerctl/calls/frmRQSetup.h"

namespace mor::readerctl {

void Vidmora::AttachAlarmMonitor() {
    m_alarmMonitor = std::make_unique<AlarmMonitor>(*this);
    m_alarmForms = std::make_unique<AlarmMonitorForms>(*m_alarmMonitor);
    m_alarmMonitor->SetLogWindows(m_alarmForms.get());
    m_alarmForms->fileSaveFolder = [this] {
        com::DispResult<std::string> folder = FileSaveFolder.ToString();
        return folder.ok() ? folder.value() : std::string();
    };

    AlarmMonitor::Neighbours n;
    n.setPlaybackDatabase = [this](clsAlmDBAccess* database) {
        m_playback->Alarm().SetDatabase(database);
    };
    n.startPlayForward = [this] { m_playback->StartPlayForward(); };
    n.stopPlay = [this] { m_playback->Stop_Play(); };
    // The alarm's unit over the network: its address as the link's description and address;
    // play starts at the alarm's field once linked.
    n.connectTo = [this](const std::string& address, int32_t block, uint8_t field) {
        SelectAlarmUnit("0", address, address, block, field);
    };
    // The monitor raised the question just before; the container's answer is what it wrote.
    n.readSetting = [this](const std::string& key, int32_t defaultValue) {
        const StringDataAnswer& answer = m_stringDataAnswer;
        return answer.command == 10 && answer.str == key ? answer.val2 : defaultValue;
    };
    n.readPosition = [this](const std::string& window, WindowPosition& position) {
        const StringDataAnswer& answer = m_stringDataAnswer;
        if (answer.command == 0 && answer.str == window) {
            position.left = answer.val1;
            position.top = answer.val2;
        }
    };
    n.describeUnit = [this](std::string& text) {
        if (m_stringAnswer.first == 102) {
            text = m_stringAnswer.second;
        }
    };
    m_alarmMonitor->SetNeighbours(std::move(n));
    // A call held open by its recorder (AutoDisconnect off) leaves its unit and alarm field for
    // the next connect.
    m_alarmMonitor->SetCallWindows(MakeAlarmCalls(
        *m_alarmMonitor, *this, [this]() -> AlarmLogWindows* { return m_alarmForms.get(); },
        [this](const AlarmHandOver& held) {
            SelectAlarmUnit(held.kind, std::string(), held.address,
                            static_cast<int32_t>(held.blockNumber), held.fieldNumber);
            // The held unit is linked to the control: its requests go on the monitor's timer.
            AlarmMonitorUpdate& update = m_alarmMonitor->Update();
            update.MarkConnectWanted();
            update.MarkPosition(static_cast<int32_t>(held.blockNumber), held.fieldNumber);
            tmrUpdateAlarmMonitor.SetEnabled(true);
        }));
    m_commands.Add(m_alarmMonitor->Commands());
    m_commands.Add({RqSetupCommandRow()});
    tmrUpdateAlarmMonitor.onTimer = [this] { UpdateAlarmMonitorTick(); };
}

void Vidmora::UpdateAlarmMonitorTick() {
    readerctl::UnitLink* link = Link();
    AlarmMonitorUpdate::Unit unit;
    unit.listening = Source().kind == SourceKind::ServerRemote;
    unit.requests = &UnitLink().Requests();
    unit.historyWanted = link != nullptr ? &link->LinkFlags().alarmHistoryWanted : nullptr;
    unit.clearAndLayOut = [this] {
        Picture1().Cls();
        Display().ShowLayout(Display().Layout().ScreenMode);
    };
    m_alarmMonitor->Update().Tick(unit);
}

void Vidmora::SelectAlarmUnit(const std::string& kind, const std::string& description,
                              const std::string& address, int32_t block, uint8_t field) {
    if (readerctl::UnitLink* link = Link()) {
        link->UseDialUp = kind;
        link->LinkDescription = description;
        link->LinkAddress = address;
    }
    m_playback->PrepareAlarmTarget(block, field);
}

} // namespace mor::readerctl
