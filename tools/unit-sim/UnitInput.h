#pragma once
// The standard input of a simulated unit, and what ends the unit. A script may start a unit in
// the background with nothing on its input (a closed pipe, /dev/null), so the end of the input
// does not end it: a "quit" line (or the unit's own word for it), SIGTERM or SIGINT do, through
// the unit's normal shutdown. One exception keeps a test that died from leaving its units
// behind: once a pipe on the input has ended and the program that started the unit has gone,
// the unit ends too.
//
// The unit's poll loop adds Fds() to what it waits on, waits at most TimeoutMs() and then hands
// the results to Take(), which runs each whole line that came.

#include <poll.h>

#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace unitsim {

class UnitInput {
public:
    // Catches SIGTERM and SIGINT while it lives; one lives at a time. `program` names the unit
    // in its messages.
    explicit UnitInput(const char* program);
    ~UnitInput();
    UnitInput(const UnitInput&) = delete;
    UnitInput& operator=(const UnitInput&) = delete;

    // Appends what the loop waits on: the signals' pipe, and the input while it is open.
    void AddFds(std::vector<pollfd>& fds) const;
    // The loop's wait (-1: none) shortened while the unit watches for its parent's end.
    int TimeoutMs(int waitMs) const;
    // After the wait, with the fds that AddFds appended from `first` on: runs each whole line
    // that came through `onLine` (false: stop, as "quit" says), then looks at the signals.
    // False once the unit is to end.
    bool Take(const std::vector<pollfd>& fds, std::size_t first,
              const std::function<bool(const std::string& line)>& onLine);

    // Whether the input has ended (the unit runs on).
    bool InputEnded() const { return !m_inputOpen; }

private:
    // Reads once; false at the end of the input.
    bool ReadInput(const std::function<bool(const std::string& line)>& onLine, bool& stop);
    bool ParentGone() const;

    int m_signalPipe[2] = {-1, -1};
    bool m_inputOpen = true;
    bool m_inputIsPipe = false;
    int m_parent = 0;
    std::string m_pending;
};

// A line handler for commands of a verb and its words: `onCommand` gets the first word and the
// rest of the line to read from.
std::function<bool(const std::string& line)>
ByVerb(std::function<bool(const std::string& verb, std::istream& rest)> onCommand);

} // namespace unitsim
