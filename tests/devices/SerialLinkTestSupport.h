#pragma once
// A serial link talking to the simulated interface unit over a pseudo-terminal: the unit runs
// as its own process, records every command it receives, and sends frames when told.

#include "devices/FakeSerialLinkHost.h"
#include "devices/InterfaceUnitProcess.h"
#include "win/ScopedTempDir.h"

#include "console/devices/CSerialLink.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The commands the unit recorded, in order, without their times.
std::vector<std::string> ReadUnitRecord(const std::string& path);

class SimulatedUnitLink : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the link on the unit (port choice 1, "COM2" looked up to the unit's pty).
    void OpenLink(mor::devices::SerialLinkTimings timings = {});
    // One script line to the unit.
    void Unit(const std::string& line);
    // Waits (bounded) until the unit's record satisfies `condition`.
    bool WaitForRecord(const std::function<bool(const std::vector<std::string>&)>& condition);
    // Waits until the unit has recorded `count` lines equal to `command`.
    bool WaitForCount(const std::string& command, size_t count);
    // Sends a test frame and waits for its answer: the link runs, and everything it had
    // queued before has gone out.
    void Sync();
    std::vector<std::string> Record() const { return ReadUnitRecord(recordPath()); }
    // The record without the unit's query commands, which the link sends by itself.
    std::vector<std::string> Commands() const;
    std::string recordPath() const { return (m_dir / "record.txt").string(); }

    ScopedTempDir m_dir;
    InterfaceUnitProcess m_unit;
    FakeSerialLinkHost m_host;
    mor::devices::AlarmStateTable m_table;
    mor::devices::ModuleStateTable m_modules;
    mor::devices::SendQueue m_queue;
    std::unique_ptr<mor::devices::CSerialLink> m_link;
    size_t m_syncs = 0;
};
