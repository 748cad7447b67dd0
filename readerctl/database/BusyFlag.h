#pragma once
// Set while an operation of a database class runs and cleared however it ends, so that the
// operation entered again during one of its own yields can return at once.

namespace mor::readerctl {

class BusyFlag {
public:
    explicit BusyFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BusyFlag() { m_flag = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    bool& m_flag;
};

} // namespace mor::readerctl
