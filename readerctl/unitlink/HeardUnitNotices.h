#pragma once
// Tells the operator of units heard on the network, one message box at a time: a unit heard
// while a box is open waits, and the next box names every unit that waited. Each unit's event
// follows the box that named it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mor::readerctl {

class HeardUnitNotices {
public:
    // `show` puts up the box (modal) with the text of one notice.
    HeardUnitNotices(std::string heading, std::function<void(const std::string& text)> show);

    // `lines` name the unit; `told` runs once the box naming it has closed.
    void Tell(std::string lines, std::function<void()> told);

private:
    struct Waiting {
        std::string lines;
        std::function<void()> told;
    };
    std::string m_heading;
    std::function<void(const std::string&)> m_show;
    std::vector<Waiting> m_waiting;
    bool m_open = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mor::readerctl
