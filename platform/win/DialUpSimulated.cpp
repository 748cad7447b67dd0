// The simulated dialer: a script of states, errors and delays played on the clock in force, a
// line speed and the address of the far end (a simulated unit's own 127.0.0.N).
#include "platform/win/DialUp.h"

#include "platform/base/Format.h"
#include "platform/win/Clock.h"
#include "platform/win/SocketErrors.h"

#include <algorithm>
#include <charconv>

namespace mor::win {

namespace {

// The whole trimmed text must be decimal digits that fit 32 bits: "12x", "-1" and 4294967296 all
// fail. A failed read may still have written `number` (12 for "12x").
bool ReadNumber(std::string_view text, uint32_t& number) {
    text = TrimBlanks(text);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

} // namespace

// Splits the text at each ';' into settings (name=value) and steps; the first bad item ends the
// parse with an error. For example "speed=33600;0:1;500:2/691" gives a line speed and two steps,
// the second due 500 ms after the dial with state 2 and error 691.
Result<DialScript> ParseDialScript(std::string_view text) {
    DialScript script;
    while (!text.empty()) {
        const size_t cut = std::min(text.find(';'), text.size());
        const std::string_view item = TrimBlanks(text.substr(0, cut));
        text.remove_prefix(std::min(cut + 1, text.size()));
        if (item.empty()) {
            continue;
        }
        const std::string shown(item.substr(0, 40));
        if (const size_t equals = item.find('='); equals != std::string_view::npos) {
            const std::string_view name = TrimBlanks(item.substr(0, equals));
            const std::string_view value = TrimBlanks(item.substr(equals + 1));
            if (name == "entry") {
                const std::pair<std::string_view, DialScript::Entry> kinds[] = {
                    {"exists", DialScript::Entry::Exists},
                    {"new", DialScript::Entry::New},
                    {"invalid", DialScript::Entry::Invalid},
                    {"creatable", DialScript::Entry::Creatable},
                    {"uncreatable", DialScript::Entry::Uncreatable}};
                const auto kind = std::find_if(std::begin(kinds), std::end(kinds),
                                               [&](const auto& k) { return k.first == value; });
                if (kind == std::end(kinds)) {
                    return MakeError("no entry kind \"" + shown + "\"");
                }
                script.entry = kind->second;
            } else if (name == "refuse" && ReadNumber(value, script.refusal)) {
            } else if (name == "speed" && ReadNumber(value, script.lineSpeedBps)) {
            } else if (name == "address" && ParseIpv4(std::string(value))) {
                script.remoteAddress = std::string(value);
            } else {
                // A known name with a bad value ends up here as well, since the conditions above
                // both read and check the value.
                return MakeError("\"" + shown + "\" is not a setting of the script");
            }
            continue;
        }
        DialScriptStep step;
        const size_t colon = item.find(':');
        const size_t slash = item.find('/');
        // Without a '/' the length wraps to a huge number, which substr clips to the end of the
        // item. For "500:2/691" colon is 3 and slash 5, so one character, "2", is taken.
        const std::string_view state = colon == std::string_view::npos
                                           ? std::string_view()
                                           : item.substr(colon + 1, slash - colon - 1);
        if (colon == std::string_view::npos || !ReadNumber(item.substr(0, colon), step.afterMs) ||
            !ReadNumber(state, step.state) ||
            (slash != std::string_view::npos && !ReadNumber(item.substr(slash + 1), step.error))) {
            return MakeError("\"" + shown + "\" is not a step (MS:STATE or MS:STATE/ERROR)");
        }
        // Equal times are allowed. Poll stops at the first step not yet due, so an earlier time
        // placed later would be held back.
        if (!script.steps.empty() && step.afterMs < script.steps.back().afterMs) {
            return MakeError("\"" + shown + "\" comes before the step ahead of it");
        }
        script.steps.push_back(step);
    }
    return script;
}

SimulatedDialer::SimulatedDialer(DialScript script) : m_script(std::move(script)) {}

uint32_t SimulatedDialer::ValidateEntryName(const std::string&) {
    switch (m_script.entry) {
    case DialScript::Entry::Exists:
        return kDialEntryExists;
    case DialScript::Entry::Invalid:
        return kDialEntryInvalidName;
    default:
        // New, Creatable and Uncreatable all answer as new; they part only in CreateEntry, where
        // Creatable alone succeeds.
        return kDialEntryIsNew;
    }
}

uint32_t SimulatedDialer::CreateEntry() {
    if (m_script.entry != DialScript::Entry::Creatable) {
        return 1;
    }
    m_script.entry = DialScript::Entry::Exists;
    return 0;
}

// Gives no notice itself: an accepted call is stored with its start time and Poll plays its steps.
// A refused request is still kept in m_dialled.
uint32_t SimulatedDialer::Dial(const DialRequest& request, DialNotify notify, uint32_t& handle) {
    m_dialled.push_back(request);
    if (m_script.refusal != 0) {
        handle = 0;
        return m_script.refusal;
    }
    Call call;
    call.handle = m_nextHandle++;
    call.startMs = CurrentClock().TickCountMs();
    call.notify = std::move(notify);
    handle = call.handle;
    m_calls.push_back(std::move(call));
    return 0;
}

uint32_t SimulatedDialer::ForeignCall() {
    Call call;
    call.handle = m_nextHandle++;
    call.ours = false;
    // Starts past the last step, so Poll has nothing to play. Connections leaves the call out, yet
    // HangUp and the line queries accept its handle.
    call.nextStep = m_script.steps.size();
    m_calls.push_back(std::move(call));
    return m_calls.back().handle;
}

SimulatedDialer::Call* SimulatedDialer::Find(uint32_t handle) {
    for (Call& call : m_calls) {
        if (call.handle == handle) {
            return &call;
        }
    }
    return nullptr;
}

const SimulatedDialer::Call* SimulatedDialer::Find(uint32_t handle) const {
    return const_cast<SimulatedDialer*>(this)->Find(handle);
}

uint32_t SimulatedDialer::HangUp(uint32_t handle) {
    // Noted before the check, so unknown and repeated handles are recorded too.
    m_hungUp.push_back(handle);
    Call* call = Find(handle);
    if (call == nullptr || call->hungUp) {
        return 6; // an invalid handle
    }
    // Only marks the call; if steps were left to play, Poll gives the disconnect notice.
    call->hungUp = true;
    return 0;
}

std::vector<uint32_t> SimulatedDialer::Connections() const {
    std::vector<uint32_t> handles;
    for (const Call& call : m_calls) {
        // A call counts from Dial until HangUp, whatever states its script has played.
        if (call.ours && !call.hungUp) {
            handles.push_back(call.handle);
        }
    }
    return handles;
}

uint32_t SimulatedDialer::LineSpeedBps(uint32_t handle) const {
    const Call* call = Find(handle);
    return call != nullptr && !call->hungUp ? m_script.lineSpeedBps : 0;
}

std::string SimulatedDialer::RemoteAddress(uint32_t handle) const {
    const Call* call = Find(handle);
    return call != nullptr && !call->hungUp ? m_script.remoteAddress : std::string();
}

void SimulatedDialer::Poll() {
    const uint32_t now = CurrentClock().TickCountMs();
    // A notifier may dial or hang up: calls are looked up by handle after every notice.
    std::vector<uint32_t> handles;
    // Only calls present now are served; one dialled by a notifier waits for the next Poll.
    for (const Call& call : m_calls) {
        handles.push_back(call.handle);
    }
    for (uint32_t handle : handles) {
        for (;;) {
            Call* call = Find(handle);
            if (call == nullptr || !call->notify) {
                break;
            }
            // A copy keeps the function alive if the notifier changes m_calls while it runs.
            DialNotify notify = call->notify;
            if (call->hungUp) {
                // A call hung up before its end tells its caller once.
                if (call->toldHangUp || call->nextStep >= m_script.steps.size()) {
                    break;
                }
                // Marked before the notice, so a Poll made from within it does not tell again.
                call->toldHangUp = true;
                call->nextStep = m_script.steps.size();
                notify(kDialStateDisconnected, kDialErrorUserDisconnected);
                break;
            }
            // A late Poll catches up: with steps at 0, 500 and 900, one made 600 ms after the dial
            // plays the first two in order and stops.
            if (call->nextStep >= m_script.steps.size() ||
                now - call->startMs < m_script.steps[call->nextStep].afterMs) {
                break;
            }
            // The index moves on before the notice. If the notifier hangs up, the next turn of the
            // loop sends the disconnect in place of the steps left, if there are some.
            const DialScriptStep step = m_script.steps[call->nextStep++];
            notify(step.state, step.error);
        }
    }
}

} // namespace mor::win
