/*
 * Turns events and property changes into lines of text in a log, so that a test can compare what
 * happened, and in what order, with a plain list. The log belongs to the test and is held by bare
 * pointer, so it must outlive the last call to the sink.
 */
#pragma once
// Sinks that record what a control tells its container.

#include "platform/com/EventSink.h"

#include <functional>
#include <string>
#include <vector>

namespace mor::com::test {

class RecordingSink : public IEventSink {
public:
    RecordingSink(std::string name, std::vector<std::string>* log,
                  std::function<void(const EventCall&)> act = {})
        : m_name(std::move(name)), m_log(log), m_act(std::move(act)) {}
    void OnEvent(const EventCall& call) override {
        std::string line = m_name + ":" + std::string(call.name);
        for (const Variant& arg : call.args) {
            line += " " + arg.Describe();
        }
        m_log->push_back(line);
        // Runs after the line is logged, so the log shows the arguments as they arrived, not as
        // the action left them.
        if (m_act) {
            m_act(call);
        }
    }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
    std::function<void(const EventCall&)> m_act;
};

class RecordingNotifySink : public IPropertyNotifySink {
public:
    explicit RecordingNotifySink(std::vector<std::string>* log) : m_log(log) {}
    void OnChanged(DISPID, std::string_view name) override {
        m_log->push_back("changed:" + std::string(name));
    }

private:
    std::vector<std::string>* m_log;
};

} // namespace mor::com::test
