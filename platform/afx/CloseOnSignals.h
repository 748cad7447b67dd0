#pragma once
// While one lives, SIGTERM and SIGINT (Ctrl-C) close the application's main window on the GUI
// thread (CWinApp::CloseMainWindow), so the program ends through its normal shutdown. The
// handler only writes the signal's number to a pipe that the event loop watches. Each signal
// is caught once: a second one of the same kind finds the system's action again and ends the
// program at once. One lives at a time (AfxWinMain makes it); it needs the Qt application.

#include <memory>

namespace mor::afx {

class CloseOnSignals {
public:
    CloseOnSignals();
    ~CloseOnSignals();
    CloseOnSignals(const CloseOnSignals&) = delete;
    CloseOnSignals& operator=(const CloseOnSignals&) = delete;

    // False when the signals could not be caught (no pipe, or another one lives).
    bool Installed() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace mor::afx
