#pragma once
// How the switcher dialog hands one monitor's download to the serial thread. The application
// implements it on its download road (the records are built on the GUI thread, the serial
// thread sends them and tells its errors); the dialog never waits for the serial thread.

class SwitcherDownloadRequest {
public:
    enum class Link { None = 0, PortClosed, Silent, Up };

    virtual ~SwitcherDownloadRequest() = default;

    // Whether the serial port runs and the unit answers.
    virtual Link LinkState() const = 0;
    // Builds monitor `monitor`'s (0-based) records and asks the serial thread to send them;
    // false when a download is already running.
    virtual bool RequestDownload(int monitor) = 0;
    // True until the serial thread has ended the download asked for.
    virtual bool DownloadPending() const = 0;
};
