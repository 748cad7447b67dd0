#pragma once
// A stored still to paint, named in the system's form ("c:\korvan32\capture\..."). A name that
// cannot be loaded is told once, with a message and a log line, not again on every repaint of
// the same name.

#include "platform/imaging/Picture.h"

#include <functional>
#include <string>

class StillFileNotice {
public:
    using Log = std::function<void(const std::string& line)>;
    static constexpr const char* kNoSuchFile = "No Such File. Press Close Cap. Button";

    // Loads `name` into `picture`; false when it cannot be (told when this name was not the
    // last one told).
    bool Load(mor::imaging::Picture& picture, const std::string& name, const Log& log);

private:
    std::string m_told;
};
