/*
 * Joins fixed sentences with the facts it is handed into one multi-line string, keeping no state
 * and touching no window or hardware. BuildAboutText sets the order of the parts; the heading, the
 * build tag and the release text run together as the first line, and the later parts bring their
 * own line breaks. A missing EPROM reply or machine name becomes a sentence saying so, so the text
 * can be made before the interface unit has answered.
 */
#include "console/dialogs/about/AboutText.h"

#include "platform/base/Format.h"

namespace {

constexpr const char* kRelease = ", Release 4/18/03.\n";
// No line break at the end: kEpromRequirement, appended next, begins with one.
constexpr const char* kRightsNotice = "Copyright Morvest. All rights reserved.";
constexpr const char* kEpromRequirement = "\nRequires interface unit EPROM version > 036.\n";
constexpr const char* kImagingNotice = "Imaging: the Morvest picture layer.\n"
                                       "It reads BMP, PNG, JPEG and TGA pictures.\n"
                                       "No imaging technology of others is claimed here.\n"
                                       "\n";

const char* RoleHeading(ConsoleRole role) {
    switch (role) {
    case ConsoleRole::Standalone:
        return "Korvane2000 Standalone Ver. 1.44x";
    case ConsoleRole::Slave:
        return "Korvane2000 Slave Ver. 1.44x";
    case ConsoleRole::Master:
        return "Korvane2000 Master Ver. 1.44x";
    default:
        return "Korvane2000 Ver. 1.44x";
    }
}

std::string EpromLine(std::string_view reply) {
    // The size test comes first so that reply[1] and the three bytes from index 2 exist. An empty
    // reply ends here too.
    if (reply.size() < 5 || reply[1] != 'R') {
        return "Installed interface unit EPROM version unknown.\n\n";
    }
    // The version comes off the serial line: anything unprintable is shown as '?'.
    std::string version(reply.substr(2, 3));
    for (char& c : version) {
        // Bytes from 0x80 up are caught whether char is signed, where they fall below the blank,
        // or unsigned, where they lie above '~'.
        if (c < ' ' || c > '~') {
            c = '?';
        }
    }
    return "Installed interface unit EPROM Version " + version + ".\n\n";
}

std::string CardLine(const AboutFacts& facts) {
    if (facts.capture == CaptureBackEnd::DirectShow) {
        return facts.directXCaptureFound ? "Radeon or Other DirectX card detected.\n"
                                         : "Could not detect DirectX video card.\n";
    }
    // The kind has to match the card of the build: a 3D build that found kind 2 reports no 3D
    // card, and a 128 build that found kind 1 reports no 128 card.
    if (facts.capture == CaptureBackEnd::FlashPoint3D) {
        return facts.captureKind == 1 ? "3D video card detected.\n"
                                      : "Could not detect 3D video card.\n";
    }
    // The FlashPoint 128 builds and the master.
    return facts.captureKind == 2 ? "128 video card detected.\n"
                                  : "Could not detect 128 video card.\n";
}

} // namespace

std::string AboutBuildTag(ConsoleRole role, CaptureBackEnd capture) {
    if (role == ConsoleRole::Master) {
        return capture == CaptureBackEnd::None ? "M_Vorn" : "";
    }
    const char* roleLetter = role == ConsoleRole::Standalone ? "A"
                             : role == ConsoleRole::Slave    ? "S"
                                                             : nullptr;
    const char* card = capture == CaptureBackEnd::FlashPoint3D    ? "3D"
                       : capture == CaptureBackEnd::FlashPoint128 ? "128"
                       : capture == CaptureBackEnd::DirectShow    ? "DX"
                                                                  : nullptr;
    // Both parts must be known before formatting, since %s needs a real string: Slave with
    // FlashPoint128 gives "128_S_Vorn", Standalone with None gives an empty tag.
    if (roleLetter == nullptr || card == nullptr) {
        return "";
    }
    return mor::Format("%s_%s_Vorn", card, roleLetter);
}

std::string BuildAboutText(const AboutFacts& facts) {
    std::string text = RoleHeading(facts.role);
    text += AboutBuildTag(facts.role, facts.capture);
    text += kRelease;
    text += kRightsNotice;
    text += kEpromRequirement;
    text += EpromLine(facts.epromReply);
    if (facts.role == ConsoleRole::Slave) {
        text += facts.machineName.empty() ? std::string("Machine name unknown.\n")
                                          : "Machine name " + facts.machineName + ".\n";
    }
    if (facts.role == ConsoleRole::Slave || facts.role == ConsoleRole::Master) {
        text += mor::Format("Machine is set up for %u Slaves.\n\n", facts.slaves);
    }
    text += CardLine(facts);
    text += kImagingNotice;
    return text;
}
