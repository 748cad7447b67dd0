#pragma once
// What recorder-unit does with --call-in: as a recorder that saw an alarm, it calls the alarm
// monitor from its own address, keeps that call open, and serves the monitor's call-back on its
// port: its status, unit actions that report the alarm (then nothing new), a connection
// history, the alarm information of a fixture file, the read pointer and one field of its
// sample picture per image request in the form of its kind, one second a field from the time the
// record gives the pointer, fields of the alarm (from the alarm to the post-alarm start) flagged
// 0x04.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace recorderunit {

class AlarmCallIn {
public:
    using Bytes = std::vector<uint8_t>;

    // The alarm information payload of the file (hex text); false with why when unreadable.
    bool Load(const Bytes& alarmInfo, std::string& why);
    // Calls the monitor at "ADDR:PORT" from `from`; false with why when it cannot.
    bool Call(const std::string& from, const std::string& monitor, std::string& why);
    void HangUp();
    // The kind the connection reply gives: the image replies take its form (101/0 for kind 0,
    // 101/102 for a mobile unit '@', 101/100 for the others).
    void SetUnitKind(uint8_t kind) { m_unitKind = kind; }
    static constexpr uint8_t kMobileUnitKind = '@';

    // The reply packets to a request of the call-back; none when it is not one of the call's.
    std::optional<std::vector<Bytes>> RepliesTo(uint8_t messageClass, uint8_t messageType,
                                                const uint8_t* payload, size_t size);

private:
    struct Record {
        uint32_t alarmBlock = 0, preBlock = 0, postBlock = 0;
        uint32_t alarmTime = 0, preTime = 0, postTime = 0;
    };
    Bytes ImageReply(bool backward);

    Bytes m_alarmInfo;
    std::vector<Record> m_records;
    Bytes m_field;
    int m_call = -1;
    int m_actionsAsked = 0;
    const Record* m_current = nullptr;
    uint32_t m_pointerTime = 0;
    uint8_t m_unitKind = 0;
};

} // namespace recorderunit
