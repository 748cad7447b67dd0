#pragma once
// A stored still to paint, named in the system's form ("c:\korvan32\capture\..."). A name that
// cannot be loaded is told once, with a log line and a message, not again on every repaint of
// the same name. Loading happens inside a paint, where no box may run: the message is shown
// after the paint has returned.

#include "platform/imaging/Picture.h"

#include <functional>
#include <string>

class StillFileNotice {
public:
    using Log = std::function<void(const std::string& line)>;
    static constexpr const char* kNoSuchFile = "No Such File. Press Close Cap. Button";

    // Loads `name` into `picture`; false when it cannot be (logged now and told after the
    // paint, when this name was not the last one told).
    bool Load(mor::imaging::Picture& picture, const std::string& name, const Log& log);

private:
    std::string m_told;
};
