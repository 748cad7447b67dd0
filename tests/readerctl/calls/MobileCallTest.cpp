// A mobile unit's call end to end, as the control takes it: tools/mobile-unit calls the
// listener (on free ports, the call-back too, where units use 1026 and 1024), the call handler
// gives the call a real call window in a slot and lists it, the operator accepts it from the
// call list, the images go into the call's own database and the row leaves the list when the
// unit says it is over; the call's record keeps the operator's notes though the unit, not the
// operator, ended it.
#include "DaoTestSupport.h"
#include "readerctl/calls/AlarmCallTestSupport.h"
#include "readerctl/calls/RQ9CallTestSupport.h"
#include "readerctl/unitlink/RecorderPeer.h"

#include "afx/AfxTestSupport.h"
#include "platform/afx/Button.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VbComboBox.h"
#include "platform/vb/VbListView.h"
#include "platform/vb/VirtualScheduler.h"
#include "platform/win/WinPath.h"
#include "readerctl/calls/clsRQ9CallHandler.h"
#include "readerctl/calls/frmProcessRQ9Call.h"
#include "readerctl/calls/frmRQ9Listen.h"
#include "readerctl/core/OwnedState.h"
#include "tools/sample-recording/SampleRecording.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mor::readerctl::test {
namespace {

using daotest::IntegrityCheck;
using daotest::Sqlite3;

class ShownMessages final : public MobileCallEvents {
public:
    void StopPlay() override { journal.push_back("StopPlay"); }
    void ClearScreen() override { journal.push_back("ClearScreen"); }
    void MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                             const std::vector<uint8_t>&) override {
        journal.push_back(std::to_string(messageClass) + "/" + std::to_string(messageType));
    }
    std::vector<std::string> journal;
};

// A port free at the address now (the test's own address: nobody else takes it meanwhile).
int FreePort(const std::string& address) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    ::inet_pton(AF_INET, address.c_str(), &where.sin_addr);
    socklen_t length = sizeof where;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &length) == 0) {
        port = ntohs(where.sin_port);
    }
    ::close(fd);
    return port;
}

class MobileCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        afx::test::EnsureQtApp();
        ResetLibraryStateForTests();
        samplerecording::Options options;
        options.folder = folder.path();
        std::string error;
        ASSERT_TRUE(samplerecording::WriteSampleRecording(options, error)) << error;
        vb::VbWinsock::SetListenAddress(address);
        // A free port, where units call port 1026: another run, a console or a control on
        // the machine may hold that.
        listener = std::make_unique<frmRQ9Listen>(std::vector<std::string>{}, 0);
        ASSERT_TRUE(listener->Listening());
        // The control's part: the handler made at the first call, the list brought up, the
        // call handed over.
        listener->onCallReceived = [this](int32_t& requestId) {
            if (!handler) {
                clsRQ9CallHandler::Wiring wiring;
                wiring.makeSession = [this] {
                    RQ9CallServices services;
                    services.dataFolder = [] { return std::string("c:\\calls"); };
                    services.badgeText = [] { return std::string("Badge 7"); };
                    services.unitPort = unitPort;
                    return MakeRQ9CallSession(std::move(services));
                };
                wiring.control = &shown;
                wiring.setUnitKind = [](uint8_t) {};
                handler = std::make_unique<clsRQ9CallHandler>(std::move(wiring));
            }
            handler->ShowCallerList();
            ASSERT_TRUE(handler->HandleIncomingCall(requestId, nullptr).ok());
        };
    }
    void TearDown() override {
        handler.reset();
        listener.reset();
        peer.reset();
        vb::VbWinsock::SetListenAddress("0.0.0.0");
        ResetLibraryStateForTests();
    }

    bool RunUntil(const std::function<bool()>& done, int limitMs = 40000) {
        for (int ms = 0; ms < limitMs; ms += 5) {
            if (done()) {
                return true;
            }
            scheduler.Advance(std::chrono::milliseconds(5));
        }
        return done();
    }
    int Rows() const { return handler ? handler->CallList().CallRows()->ItemCount() : 0; }
    const frmProcessRQ9Call* CallInSlot(int slot) const {
        return handler ? static_cast<const frmProcessRQ9Call*>(handler->Session(slot)) : nullptr;
    }

    const std::string address = recorderpeer::OwnLoopbackAddress();
    // Where the unit answers the call-back: known before it calls, which it does at once.
    const int unitPort = FreePort(address);
    alarmcalltest::VirtualTimeRig rig;
    vb::VirtualScheduler& scheduler = rig.scheduler;
    afx::ScriptedPrompts prompts;
    ScopedTempDir folder;
    rq9calltest::ScopedDriveRoot driveRoot{folder.path() / "drives"};
    ShownMessages shown;
    std::unique_ptr<frmRQ9Listen> listener;
    std::unique_ptr<clsRQ9CallHandler> handler;
    std::unique_ptr<recorderpeer::RecorderPeer> peer;
};

TEST_F(MobileCallTest, AnAcceptedCallIsListedStoredInItsOwnFileAndLeavesTheList) {
    peer = std::make_unique<recorderpeer::RecorderPeer>(
        address,
        std::vector<std::string>{"--listen", address + ":" + std::to_string(unitPort), "--call",
                                 address + ":" + std::to_string(listener->LocalPort()),
                                 "--recording", (folder.path() / "sample.raw").string(), "--images",
                                 "3", "--vehicle", "V12"},
        MOBILE_UNIT_PATH);
    scheduler.beforeTimeMoves = [this](uint64_t ms) { peer->MoveTime(ms); };

    // Listed, and waiting for the operator.
    ASSERT_TRUE(RunUntil([&] { return CallInSlot(0) && CallInSlot(0)->RqCallState() == 12; }))
        << ::testing::PrintToString(rig.warnings);
    ASSERT_EQ(Rows(), 1);
    vb::VbListView* rows = handler->CallList().CallRows();
    EXPECT_EQ(rows->ItemKey(0), "Rec0");
    EXPECT_EQ(rows->ItemText(0, 2), "IP: " + address);
    EXPECT_TRUE(handler->CallList().IsWindowVisible());

    // Noted and accepted from the list: the images go into the call's file, then the unit says
    // it is over.
    rows->SelectItem(0);
    frmRQ9CallList& list = handler->CallList();
    list.SetBoxText("txtIRNumber", "IR-31");
    list.SetBoxText("txtComments", "rear door");
    list.ActionBox()->SetText("Police called");
    list.Button("cmdAdd")->Click();
    list.Button("cmdAccept")->Click();
    const std::string acknowledged = list.Entry(0).Acknowledge;
    ASSERT_FALSE(acknowledged.empty());
    std::string fileName;
    ASSERT_TRUE(RunUntil([&] {
        if (const frmProcessRQ9Call* call = CallInSlot(0)) {
            fileName = call->CallFileName();
        }
        return handler->BusySlots() == 0;
    })) << ::testing::PrintToString(rig.warnings);
    ASSERT_FALSE(fileName.empty());
    EXPECT_EQ(Rows(), 0);

    const std::filesystem::path file = driveRoot.callFolder / fileName;
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(fileName.substr(0, 4), "V12-");
    EXPECT_EQ(IntegrityCheck(file), "ok\n");
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM RecordStream"), "3\n");
    EXPECT_EQ(Sqlite3(file, "SELECT TimeAck, BadgeID, IRNumber, Comment, VehicleID"
                            " FROM RQAlarmInfo"),
              acknowledged + "|Badge 7|IR-31|rear door|V12\n");
    EXPECT_EQ(Sqlite3(file, "SELECT Action FROM RQActions"), "Police called\n");
    EXPECT_TRUE(prompts.Messages().empty());
    // Nothing was viewed live: no picture reached the control; the row's removal cleared it.
    EXPECT_EQ(shown.journal, std::vector<std::string>{"ClearScreen"});
}

// The vehicle id names the call's file as the unit sent it, less what a file name cannot hold:
// each id (UTF-8 on the unit's command line, 1252 on the wire) against the one file written in
// the calls folder, as the folder lists it, and the id the call's record keeps whole.
TEST_F(MobileCallTest, TheVehicleIdNamesTheCallsFileOnDisk) {
    struct Case {
        const char* vehicle;    // UTF-8
        const char* namePrefix; // 1252, before the date name
    };
    const Case cases[] = {
        {"Bus 7 Zo\u00EB", "Bus 7 Zo\xEB-"},
        {"../x", "x-"},
        {"a/b\\c", "abc-"},
        {".hidden", "hidden-"},
        {"V\t1\u20AC", "V1\x80-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vehicle);
        for (const auto& entry : std::filesystem::directory_iterator(driveRoot.callFolder)) {
            std::filesystem::remove(entry.path());
        }
        peer = std::make_unique<recorderpeer::RecorderPeer>(
            address,
            std::vector<std::string>{"--listen", address + ":" + std::to_string(unitPort), "--call",
                                     address + ":" + std::to_string(listener->LocalPort()),
                                     "--recording", (folder.path() / "sample.raw").string(),
                                     "--images", "1", "--vehicle", c.vehicle},
            MOBILE_UNIT_PATH);
        scheduler.beforeTimeMoves = [this](uint64_t ms) { peer->MoveTime(ms); };
        ASSERT_TRUE(RunUntil([&] { return CallInSlot(0) && CallInSlot(0)->RqCallState() == 12; }))
            << ::testing::PrintToString(rig.warnings);
        handler->CallList().CallRows()->SelectItem(0);
        handler->CallList().Button("cmdAccept")->Click();
        std::string windowsPath;
        ASSERT_TRUE(RunUntil([&] {
            if (const frmProcessRQ9Call* call = CallInSlot(0)) {
                windowsPath = call->CallFilePath();
            }
            return handler->BusySlots() == 0;
        })) << ::testing::PrintToString(rig.warnings);
        scheduler.beforeTimeMoves = nullptr;
        peer.reset();
        const size_t cut = windowsPath.find_last_of('\\');
        ASSERT_NE(cut, std::string::npos) << windowsPath;
        EXPECT_EQ(windowsPath.substr(0, cut), "c:\\calls");
        EXPECT_TRUE(windowsPath.substr(cut + 1).starts_with(c.namePrefix)) << windowsPath;
        // The one file in the folder is the one the call named.
        const Result<std::filesystem::path> native = win::ToNativePath(windowsPath);
        ASSERT_TRUE(native.ok());
        std::vector<std::filesystem::path> listed;
        for (const auto& entry : std::filesystem::directory_iterator(driveRoot.callFolder)) {
            listed.push_back(entry.path().filename());
        }
        EXPECT_EQ(listed, std::vector<std::filesystem::path>{native.value().filename()});
        EXPECT_EQ(Sqlite3(native.value(), "SELECT VehicleID FROM RQAlarmInfo"),
                  std::string(c.vehicle).substr(0, 16) + "\n");
    }
}

} // namespace
} // namespace mor::readerctl::test
