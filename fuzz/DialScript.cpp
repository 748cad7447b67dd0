// Fuzz entry point for the simulated dialer's script, a text setting: any bytes as the script.
//
// What the script reader promises: a script refused says why, quoting the item it stopped at (its
// first 40 characters); a script read holds a step for each item without '=', in time order, and
// reads back the same when written out again; and the simulated dialer plays those steps, each
// once and in order, as the clock reaches its time (or refuses the call, when told to).
#include "fuzz/FuzzChecks.h"
#include "platform/base/Format.h"
#include "platform/win/Clock.h"
#include "platform/win/DialUp.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using fuzzcheck::Require;
using mor::win::DialScript;
using mor::win::DialScriptStep;

namespace {

// The script's items, ';' between them, blanks around them dropped, empty ones skipped.
std::vector<std::string_view> Items(std::string_view text) {
    std::vector<std::string_view> items;
    size_t from = 0;
    while (from <= text.size()) {
        const size_t cut = std::min(text.find(';', from), text.size());
        if (const std::string_view item = mor::TrimBlanks(text.substr(from, cut - from));
            !item.empty()) {
            items.push_back(item);
        }
        from = cut + 1;
    }
    return items;
}

std::string Written(const DialScript& script) {
    const char* const entries[] = {"", "exists", "new", "invalid", "creatable", "uncreatable"};
    std::string text = std::string("entry=") + entries[int(script.entry)] +
                       ";refuse=" + std::to_string(script.refusal) +
                       ";speed=" + std::to_string(script.lineSpeedBps) +
                       ";address=" + script.remoteAddress;
    for (const DialScriptStep& step : script.steps) {
        text += ";" + std::to_string(step.afterMs) + ":" + std::to_string(step.state) + "/" +
                std::to_string(step.error);
    }
    return text;
}

bool Same(const DialScript& a, const DialScript& b) {
    if (a.entry != b.entry || a.refusal != b.refusal || a.lineSpeedBps != b.lineSpeedBps ||
        a.remoteAddress != b.remoteAddress || a.steps.size() != b.steps.size()) {
        return false;
    }
    for (size_t i = 0; i < a.steps.size(); ++i) {
        if (a.steps[i].afterMs != b.steps[i].afterMs || a.steps[i].state != b.steps[i].state ||
            a.steps[i].error != b.steps[i].error) {
            return false;
        }
    }
    return true;
}

// Dials under a clock standing still and moves it to each step's time in turn.
void Play(const DialScript& script) {
    mor::win::FakeClock clock(mor::win::MakeLocalTime(2024, 4, 18, 14, 5, 9), 1000);
    const mor::win::ScopedClock scoped(clock);
    mor::win::SimulatedDialer dialer(script);
    std::vector<std::pair<uint32_t, uint32_t>> told;
    uint32_t handle = 0;
    const uint32_t dialled = dialer.Dial(
        {}, [&](uint32_t state, uint32_t error) { told.emplace_back(state, error); }, handle);
    Require(dialled == script.refusal, "a call refused with another number than the script's");
    if (dialled != 0) {
        Require(dialer.Connections().empty(), "a refused call listed");
        return;
    }
    uint32_t now = 0;
    for (size_t i = 0; i < script.steps.size(); ++i) {
        const uint32_t at = script.steps[i].afterMs;
        clock.Advance(std::chrono::milliseconds(at - now));
        now = at;
        dialer.Poll();
        size_t due = i + 1;
        while (due < script.steps.size() && script.steps[due].afterMs <= now) {
            ++due;
        }
        Require(told.size() == due, "a step told before its time, or not at its time");
    }
    Require(told.size() == script.steps.size(), "a step not told");
    for (size_t i = 0; i < told.size(); ++i) {
        Require(told[i] == std::pair(script.steps[i].state, script.steps[i].error),
                "a step told with another state or error than the script's");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    mor::Result<DialScript> script = DialScript{};
    fuzzcheck::NoException([&] { script = mor::win::ParseDialScript(text); });
    const std::vector<std::string_view> items = Items(text);
    if (!script.ok()) {
        const std::string& why = script.error().message;
        bool quoted = false;
        for (const std::string_view item : items) {
            quoted = quoted ||
                     why.find("\"" + std::string(item.substr(0, 40)) + "\"") != std::string::npos;
        }
        Require(quoted, "a script refused without quoting the item at fault");
        return 0;
    }
    const DialScript& read = script.value();
    size_t steps = 0;
    for (const std::string_view item : items) {
        steps += item.find('=') == std::string_view::npos ? 1 : 0;
    }
    Require(read.steps.size() == steps, "a script read with another number of steps than items");
    for (size_t i = 1; i < read.steps.size(); ++i) {
        Require(read.steps[i - 1].afterMs <= read.steps[i].afterMs, "steps read out of time order");
    }
    const mor::Result<DialScript> again = mor::win::ParseDialScript(Written(read));
    Require(again.ok() && Same(again.value(), read), "a script written out reads back otherwise");
    Play(read);
    return 0;
}
