#pragma once
// The text of the About box: the build's first line, the rights notice, the EPROM version the
// interface unit reported, the capture card found, the network lines of the slave and master
// builds, and the imaging notice. Everything it shows is given to it, so any build (and a
// test) can make the text of any other.

#include <string>
#include <string_view>

enum class ConsoleRole {
    None = 0,
    Standalone,
    Slave,
    Master,
};

enum class CaptureBackEnd {
    None = 0, // the master build
    FlashPoint3D,
    FlashPoint128,
    DirectShow,
};

struct AboutFacts {
    ConsoleRole role = ConsoleRole::None;
    CaptureBackEnd capture = CaptureBackEnd::None;
    // The interface unit's reply to the EPROM query (5 bytes, byte 1 'R' when valid); empty
    // before the unit answered.
    std::string_view epromReply;
    // The capture card found at start: 1 FlashPoint 3D, 2 FlashPoint 128 only, 0 none.
    int captureKind = 0;
    // DirectShow builds: whether the DirectX probe found a capture device (the probe cardprobe
    // makes too, so both tell the same hardware).
    bool directXCaptureFound = false;
    // Slave builds: the profile value "Own Name" of section "Machine Name".
    std::string machineName;
    // Slave and master builds: the number of stations the machine is set up for.
    unsigned slaves = 0;
};

// The build's tag of the first line: "3D_A_Vorn", "128_S_Vorn", "M_Vorn" ...; empty for a
// combination that is no build.
std::string AboutBuildTag(ConsoleRole role, CaptureBackEnd capture);
std::string BuildAboutText(const AboutFacts& facts);
