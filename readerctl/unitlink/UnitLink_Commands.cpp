// The unit link's rows of Custom: requests sent at once, the requests the engine sends later
// with the values stored here, live and playback modes, the connection's priority and socket
// type, the slow-link flag, and the flush and dial-up check of 113; and its handlers of the
// time and position commands that act by source.
#include "readerctl/unitlink/UnitLink.h"

#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbPrompts.h"
#include "readerctl/core/ContainerEvents.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DisplayService.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/unitlink/UnitCommands.h"
#include "readerctl/unitlink/UnitFiles.h"

#include <optional>
#include <string>

namespace mor::readerctl {

namespace {

// Refuses a value outside 0-255 instead of cutting it down: a plain cast would turn 256 into 0 and
// -1 into 255, and the wrong number would be stored or sent. Callers here check the result before
// they store anything or raise a request, so a refused value leaves the link as it was.
Result<uint8_t> AsByte(int32_t value) {
    if (value < 0 || value > 255) {
        return MakeError("overflow: " + std::to_string(value) + " is no byte");
    }
    return uint8_t(value);
}

// The quality code of request 121 from 0-4 (colour, best first) or 5-9 (black and white);
// none for any other value.
std::optional<uint8_t> QualityCode(int32_t quality) {
    // The order is reversed: quality 0 gives code 4 and quality 4 gives code 0.
    if (quality >= 0 && quality <= 4) {
        return uint8_t(4 - quality);
    }
    // The same 4-0 scale with 128 added: quality 5 gives 132 and quality 9 gives 128.
    if (quality >= 5 && quality <= 9) {
        return uint8_t(137 - quality);
    }
    return std::nullopt;
}

} // namespace

// Builds the table that ties each Custom command number to its handler. Rows come in three forms:
// a member function, a bare request flag, or a flag with a checked block range. Every row captures
// this link by pointer, so the table must not be used after the link is destroyed.
CommandRows UnitLink::Commands() {
    using Act = Result<int32_t> (UnitLink::*)(ControlContext&, const CommandCall&);
    using C = UnitCommand;
    // The member pointer is captured by value and called on this link, so every handler listed
    // with row() needs the same signature.
    auto row = [this](C command, Act act) {
        return CommandRow{CommandEntry::Custom, NumberOf(command), SourceBranch::Any,
                          [this, act](ControlContext& control, const CommandCall& call) {
                              return (this->*act)(control, call);
                          }};
    };
    // A row that raises the request of its flag.
    auto raising = [this](C command, RequestFlag flag) {
        // For commands whose parameters play no part: the call is ignored and only the flag is
        // raised.
        return CommandRow{
            CommandEntry::Custom, NumberOf(command), SourceBranch::Any,
            [this, flag](ControlContext&, const CommandCall&) { return RaiseRequest(flag); }};
    };
    // A row of protect, unprotect or erase: the request of its flag names two entries' blocks.
    auto blockRange = [this](C command, RequestFlag flag) {
        // The call is handed on whole, because its command number also picks the title of the
        // message shown when the range is refused.
        return CommandRow{CommandEntry::Custom, NumberOf(command), SourceBranch::Any,
                          [this, flag](ControlContext&, const CommandCall& call) {
                              return AskForBlockRange(flag, call);
                          }};
    };
    return {
        row(C::DiskMap, &UnitLink::AskForDiskMap),
        row(C::CameraTitles, &UnitLink::SendAtOnce),
        row(C::ReadPointer, &UnitLink::SendAtOnce),
        row(C::Block2MB, &UnitLink::SendAtOnce),
        row(C::CameraMask, &UnitLink::SendAtOnce),
        row(C::FlushOrDialUpCheck, &UnitLink::FlushOrCheckDialUp),
        row(C::ConnectPriority, &UnitLink::SetConnectPriority),
        row(C::ConnectionRole, &UnitLink::SetConnectionRole),
        row(C::SlowLink, &UnitLink::SetSlowLink),
        row(C::LiveLookIn, &UnitLink::EnterLiveLookIn),
        row(C::Playback, &UnitLink::EnterPlayback),
        row(C::ImageQuality, &UnitLink::SetImageQuality),
        row(C::ConnectionDialog, &UnitLink::OpenConnectionDialog),
        row(C::MenuBlock, &UnitLink::GetMenuBlock),
        row(C::KeyCode, &UnitLink::SendKeyCodeCommand),
        row(C::UnitLog, &UnitLink::AskForUnitLog),
        raising(C::DiskRequest7, RequestFlag::DiskRequest157),
        blockRange(C::Unprotect, RequestFlag::BlockRange162),
        raising(C::EraseDisk, RequestFlag::EraseDisk164),
        blockRange(C::Protect, RequestFlag::BlockRange165),
        blockRange(C::EraseBlocks, RequestFlag::BlockRange173),
        row(C::ShowUnitLog, &UnitLink::AskForOrShowUnitLog),
        row(C::Wallet, &UnitLink::AskForOrShowWallet),
        row(C::SetUnitDate, &UnitLink::SetUnitDate),
        raising(C::ReadUnitDate, RequestFlag::ReadUnitDate174),
        row(C::UnitOption, &UnitLink::SetUnitOption),
        row(C::UnitLogWhileLinked, &UnitLink::AskForUnitLogWhileLinked),
        row(C::ChooseDisk, &UnitLink::ChooseDisk),
        raising(C::DiskList, RequestFlag::DiskList148),
    };
}

// Only marks the request, and so reports 0 before anything has gone to the unit; the 0 says
// nothing about the unit's answer.
Result<int32_t> UnitLink::RaiseRequest(RequestFlag flag) {
    Requests().Set(flag);
    return 0;
}

// Protect, unprotect and erase name the unit's blocks of two entries of its disk map.
Result<int32_t> UnitLink::AskForBlockRange(RequestFlag flag, const CommandCall& call) {
    // The entries are checked before the flag is raised, so a refused range leaves no protect,
    // unprotect or erase request behind.
    Result<RequestParams> blocks = BlockRangeOf(call.command, call.param1, call.param2);
    if (!blocks) {
        return blocks.error();
    }
    Requests().Set(flag, blocks.value());
    return 0;
}

Result<int32_t> UnitLink::AskForDiskMap(ControlContext& control, const CommandCall& call) {
    control.CloseMemberWindow("frmDiskView");
    // While play runs the map is only noted as wanted and the call's parameters are dropped;
    // otherwise command 101 goes out now with both of them.
    if (CurrentPlay().playing) {
        Requests().DiskMapWanted = true;
    } else {
        SendUnitCommand(101, call.param1, call.param2);
    }
    return 0;
}

// Shared by several rows: the Custom command number is passed on unchanged as the unit's command
// number, so a row may use this handler only where the two are the same.
Result<int32_t> UnitLink::SendAtOnce(ControlContext&, const CommandCall& call) {
    SendUnitCommand(call.command, call.param1, call.param2);
    return 0;
}

// 0 empties the socket's input; otherwise whether a dial-up link is up (0) or not (1).
Result<int32_t> UnitLink::FlushOrCheckDialUp(ControlContext& control, const CommandCall& call) {
    if (call.param1 == 0) {
        // There is no socket object before the first connect or after a tear-down; a flush then
        // does nothing and still returns 0.
        if (m_socketsDLL) {
            m_socketsDLL->FlushInputBuffers();
        }
        return 0;
    }
    if (UseDialUp != "1") {
        return 1;
    }
    // Connect sets this flag once dialling succeeds, and the tear-down clears it as it hangs up.
    // The container hears of a busy line through the event as well as through the 0 returned.
    if (m_dialUpActive) {
        control.Raise().GenericCommand(ContainerCommand::DialUpBusy);
        return 0;
    }
    return 1;
}

Result<int32_t> UnitLink::SetConnectPriority(ControlContext&, const CommandCall& call) {
    Result<uint8_t> priority = AsByte(call.param1);
    if (!priority) {
        return priority.error();
    }
    // Takes effect at the next connect, which adds 10 for role 1 or 20 for role 2 before sending
    // it: priority 3 with role 1 goes out as 13. A link already up is not told.
    ConnectPriority = priority.value();
    return 0;
}

Result<int32_t> UnitLink::SetConnectionRole(ControlContext&, const CommandCall& call) {
    Result<uint8_t> role = AsByte(call.param1);
    if (!role) {
        return role.error();
    }
    // Without dial-up, this value lasts only into a connect with an empty host, which uses the
    // stored address. A connect given a host writes the role anew from its own pending socket
    // type, or 0.
    Options().connectionRole = role.value();
    return 0;
}

Result<int32_t> UnitLink::SetSlowLink(ControlContext&, const CommandCall& call) {
    // The sense is inverted: 0 turns the slow-link flag on, and any other value turns it off.
    Options().slowLink = call.param1 == 0;
    return 0;
}

// Live look-in: the disk and search windows go, the picture is laid out again, and the live
// request and the titles follow.
Result<int32_t> UnitLink::EnterLiveLookIn(ControlContext& control, const CommandCall&) {
    control.CloseMemberWindow("frmDiskView");
    control.CloseMemberWindow("frmSearchResults");
    control.Picture1().Cls();
    control.Display().ShowLayout(control.Display().Layout().ScreenMode);
    UnitRequests& requests = Requests();
    requests.Set(RequestFlag::CameraTitles102);
    requests.Set(RequestFlag::LiveLookIn114);
    // Live and playback exclude each other, so a playback request still waiting is withdrawn, and
    // a disk map still wanted is dropped with it. EnterPlayback does the reverse.
    requests.Clear(RequestFlag::PlaybackMode115);
    requests.DiskMapWanted = false;
    Options().liveMode = true;
    // The dome is touched only when steering is ready and the link has role 0; with other roles
    // the mode changes without the dome's reset or its event.
    if (Dome().SteeringReady() && CurrentLink().connectionRole == 0) {
        Dome().ResetSteering();
        control.Raise().GenericCommand(ContainerCommand::DomeLiveMode);
        // The stored property may hold anything: text that is no number, or a number outside
        // 0-255, falls back to camera 0, so the cast to a byte cannot wrap.
        const auto camera = control.StoredProperty("PlayCamera").ToLong();
        Dome().SetFullScreenCamera(camera.ok() && camera.value() >= 0 && camera.value() <= 255
                                       ? uint8_t(camera.value())
                                       : 0);
    }
    control.Raise().GenericCommand(ContainerCommand::LiveMode);
    return 0;
}

// Playback: the playback request, the titles and the disk map follow; play starts.
Result<int32_t> UnitLink::EnterPlayback(ControlContext& control, const CommandCall&) {
    UnitRequests& requests = Requests();
    requests.Set(RequestFlag::PlaybackMode115);
    requests.Set(RequestFlag::CameraTitles102);
    // The map is only marked as wanted here, not sent at once as AskForDiskMap may do.
    requests.DiskMapWanted = true;
    requests.Clear(RequestFlag::LiveLookIn114);
    Options().liveMode = false;
    if (Dome().SteeringReady() && CurrentLink().connectionRole == 0) {
        Dome().ResetSteering();
        control.Raise().GenericCommand(ContainerCommand::DomePlaybackMode);
    }
    control.Raise().GenericCommand(ContainerCommand::PlaybackMode);
    control.Picture1().Cls();
    control.Display().ShowLayout(control.Display().Layout().ScreenMode);
    // Comes last, when the mode, its requests and the cleared picture are already in place for
    // play to start on.
    m_neighbours->StartPlayForward();
    return 0;
}

// The image quality and the full-screen one; a value outside 0-9 leaves its code as it was.
Result<int32_t> UnitLink::SetImageQuality(ControlContext&, const CommandCall& call) {
    LinkOptions& options = Options();
    // Each parameter is judged by itself. With 0 and 12, the image code becomes 4 and the
    // full-screen code stays as it was.
    if (std::optional<uint8_t> code = QualityCode(call.param1)) {
        options.imageQualityCode = *code;
    }
    if (std::optional<uint8_t> code = QualityCode(call.param2)) {
        options.fullScreenQualityCode = *code;
    }
    // Raised even when neither value was accepted, and it then repeats the stored image code. The
    // full-screen code is only stored; it does not travel with this request.
    Requests().Set(RequestFlag::Quality121, {options.imageQualityCode, 0});
    return 0;
}

Result<int32_t> UnitLink::OpenConnectionDialog(ControlContext&, const CommandCall& call) {
    return ConnectionDialog(call.param1);
}

Result<int32_t> UnitLink::GetMenuBlock(ControlContext&, const CommandCall& call) {
    // Uses the plain flag of request 137; the identity block read after a connect goes through the
    // same method with the Slow flag instead.
    if (Result<void> asked = AskForMenuBlock(call.param1, RequestFlag::MenuBlock137); !asked) {
        return asked.error();
    }
    return 0;
}

Result<int32_t> UnitLink::SendKeyCodeCommand(ControlContext&, const CommandCall& call) {
    if (Result<void> sent = SendKeyCode(call.param1); !sent) {
        return sent.error();
    }
    return 0;
}

Result<int32_t> UnitLink::AskForUnitLog(ControlContext&, const CommandCall& call) {
    Requests().Set(RequestFlag::LogRange156, {call.param1, call.param2});
    return 0;
}

Result<int32_t> UnitLink::AskForUnitLogWhileLinked(ControlContext& control,
                                                   const CommandCall& call) {
    // Without a link this is a quiet success: 0 is returned and no request is left waiting for a
    // later link.
    return LinkUp() ? AskForUnitLog(control, call) : 0;
}

// The unit log: asked of a linked unit, else the one kept is shown.
Result<int32_t> UnitLink::AskForOrShowUnitLog(ControlContext& control, const CommandCall&) {
    if (LinkUp()) {
        Requests().Set(RequestFlag::LogRange156, {0, 0});
        return 0;
    }
    if (Result<void> shown = ShowUnitFile(control.Settings(), kUnitLogFile); !shown) {
        return shown.error();
    }
    return 0;
}

// The wallet: asked of a mobile unit, else the one kept is shown.
Result<int32_t> UnitLink::AskForOrShowWallet(ControlContext& control, const CommandCall&) {
    // Goes by the unit's kind, not by whether the link is up. The tear-down sets the kind to 0, so
    // after it the kept file is shown.
    if (UnitKind() == kMobileUnitKind) {
        Requests().Set(RequestFlag::Wallet169);
        return 0;
    }
    if (Result<void> shown = ShowUnitFile(control.Settings(), kUnitWalletFile); !shown) {
        return shown.error();
    }
    return 0;
}

Result<int32_t> UnitLink::SetUnitDate(ControlContext&, const CommandCall& call) {
    // The date is kept with the link's flags as a UnitTime, while the request carries the same
    // number as it came.
    m_linkFlags.unitDate = UnitTime(call.param1);
    Requests().Set(RequestFlag::SetUnitDate175, {call.param1, 0});
    return 0;
}

Result<int32_t> UnitLink::SetUnitOption(ControlContext&, const CommandCall& call) {
    Result<uint8_t> option = AsByte(call.param1);
    if (!option) {
        return option.error();
    }
    // Kept in the stored values and also sent along as the request's parameter; both come from the
    // checked byte.
    m_stored.unitOption = option.value();
    Requests().Set(RequestFlag::UnitOption183, {option.value(), 0});
    return 0;
}

// Another disk of a several-disk unit: its map is asked for.
Result<int32_t> UnitLink::ChooseDisk(ControlContext&, const CommandCall& call) {
    Result<uint8_t> disk = AsByte(call.param1);
    if (!disk) {
        return disk.error();
    }
    // The choice must be in place before the map is asked for. It lasts until the next connect to
    // a several-disk unit, which goes back to disk 0.
    Options().selectedDisk = disk.value();
    Requests().DiskMapWanted = true;
    return 0;
}

SourceHandlers UnitLink::SourceCommands() {
    // Go to a time (a UnitTime, its bits carried as they are), or to a position (0-65535) of
    // the unit's disk, while linked; param2 not 0 takes back the request not yet sent.
    auto jumpRequest = [this](RequestFlag flag) {
        // Returns a handler bound to one flag, so both commands share the same rules. An unlinked
        // call returns 0 and raises nothing, so no jump waits for the next unit.
        return [this, flag](ControlContext&, const CommandCall& call) -> Result<int32_t> {
            if (!LinkUp()) {
                return 0;
            }
            if (call.param2 != 0) {
                Requests().Clear(flag);
            } else {
                Requests().Set(flag, {call.param1, 0});
            }
            return 0;
        };
    };
    return {
        {kGoToTimeCommand, CommandSource::Unit, jumpRequest(RequestFlag::GoToTime122)},
        {kGoToPositionCommand, CommandSource::Unit, jumpRequest(RequestFlag::PlayPosition123)},
    };
}

// Gives the title of the message box for a refused request. The codes are Custom command numbers;
// one without a text of its own is named by its number, so the title is not left empty.
std::string UnitLink::DiskOperationName(int16_t code) {
    switch (code) {
    case 156:
        return GetResText(TextId::GetLogFile);
    case 162:
        return GetResText(TextId::Unprotect);
    case 164:
        return GetResText(TextId::EraseAll);
    case 165:
        return GetResText(TextId::Protect);
    case 173:
        return GetResText(TextId::EraseSelect);
    default:
        return "Disk request " + std::to_string(code);
    }
}

// Turns two positions in the disk map into the unit's own block numbers. It tests in order for a
// link, for a map read over this very link, and for both entries lying inside that map. The first
// failure is shown to the user and returned as the error, and the table is not indexed.
Result<RequestParams> UnitLink::BlockRangeOf(int16_t code, int32_t firstEntry, int32_t lastEntry) {
    const SharedTables& tables = Tables();
    std::string why;
    if (!LinkUp()) {
        why = "No unit is connected.";
    } else if (tables.DiskMapLink != m_linkSerial || tables.DiskBlockTable.empty()) {
        // A map of an earlier link, of another control or of none numbers other blocks.
        why = "The disk map of the connected unit has not been read yet.";
    } else {
        // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
        // With 10 blocks, entries 0 to 9 pass and 10 is refused; only the first bad entry is
        // named.
        for (const int32_t entry : {firstEntry, lastEntry}) {
            if (entry < 0 || size_t(entry) >= tables.DiskBlockTable.size()) {
                why = "Entry " + std::to_string(entry) + " is not in the unit's disk map of " +
                      std::to_string(tables.DiskBlockTable.size()) + " blocks.";
                break;
            }
        }
    }
    if (!why.empty()) {
        why += " Nothing was sent to the unit.";
        vb::MsgBox(why, vb::vbExclamation, DiskOperationName(code));
        return MakeError(why);
    }
    // An entry is a position in the table, not a block number: if entries 0 and 2 hold blocks 40
    // and 42, the request carries 40 and 42.
    return RequestParams{int32_t(tables.DiskBlockTable[size_t(firstEntry)].blockNumber),
                         int32_t(tables.DiskBlockTable[size_t(lastEntry)].blockNumber)};
}

// Serves both the container's command and the identity read after a connect; the caller's flag
// decides which form of the request is raised. On a bad number neither the stored block nor the
// flag changes.
Result<void> UnitLink::AskForMenuBlock(int32_t block, RequestFlag flag) {
    Result<uint8_t> number = AsByte(block);
    if (!number) {
        return MakeError("menu block: " + number.error().message);
    }
    m_stored.menuBlockNumber = number.value();
    Requests().Set(flag, {number.value(), 0});
    return {};
}

Result<void> UnitLink::SendKeyCode(int32_t key) {
    Result<uint8_t> code = AsByte(key);
    if (!code) {
        return MakeError("key code: " + code.error().message);
    }
    // Stored before the flag is raised, so the engine does not find the request with an older key.
    m_stored.keyCode = code.value();
    Requests().Set(RequestFlag::KeyCode143, {code.value(), 0});
    return {};
}

Result<void> UnitLink::SendAtmText(int32_t camera, int32_t event, const std::string& text) {
    // Both numbers are checked before anything is stored, so a refused call leaves an earlier
    // text, still waiting to go, untouched.
    if (!AsByte(camera) || !AsByte(event)) {
        return MakeError("text to the unit: camera " + std::to_string(camera) + " and event " +
                         std::to_string(event) + " must each lie in 0-255");
    }
    m_stored.textCamera = camera;
    m_stored.textEvent = event;
    m_stored.text = text;
    // The flag is raised without parameters: camera, event and text wait in the stored values.
    // There is one such place, so a second call before the first is sent replaces its text.
    Requests().Set(RequestFlag::UnitText144);
    return {};
}

void UnitLink::AskForStatus() {
    // The connect to a mobile unit raises the same request without this mark, so the mark tells a
    // status the container asked for from the link's own.
    m_linkFlags.containerAskedStatus = true;
    Requests().Set(RequestFlag::Status171);
}

void UnitLink::SetCustomCameraMask(bool enable, int32_t mask16, int32_t mask32) {
    LinkOptions& options = Options();
    if (enable) {
        // A mask that does not fit 16 bits becomes all ones instead of being cut: -1 and 70000
        // both give 65535, while 5 stays 5.
        auto fit = [](int32_t mask) { return mask < 0 || mask > 0xFFFF ? 0xFFFF : mask; };
        options.customCameraMask16 = fit(mask16);
        options.customCameraMask32 = fit(mask32);
        options.customCameraMask = true;
    } else {
        // Only the switch goes off; the two masks keep their last values, and those passed in are
        // ignored.
        options.customCameraMask = false;
    }
    // Raised in both cases, so that turning the custom mask off reaches the unit as well.
    Requests().Set(RequestFlag::CameraMask106);
}

} // namespace mor::readerctl
