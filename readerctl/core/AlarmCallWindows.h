#pragma once
// The alarm calls of recorder units as the alarm monitor reaches them: the listener that accepts
// calls and the download windows that fetch each call's alarms. Until those windows are part of
// the control, this one listens to nothing and has no downloads.

namespace mor::readerctl {

class AlarmCallWindows {
public:
    virtual ~AlarmCallWindows() = default;

    virtual bool ListenerLoaded() const = 0;
    // Loads the listener, which starts listening for alarm calls.
    virtual void LoadListener() = 0;
    virtual void UnloadListener() = 0;
    // Unloads every download window, each ending its call.
    virtual void CloseAllDownloads() = 0;
};

} // namespace mor::readerctl
