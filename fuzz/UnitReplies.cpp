// Fuzz entry point for the unit link's reply dispatch, driven as a recorder or mobile unit
// sends: the bytes arrive on the link's packet reader, which hands each whole packet to the
// dispatch, each after a request went out. The input is
//   byte 0       bit 0 the control records mobile units (AutoRecord), bit 1 the container asked
//                for a menu block, bit 2 the link is one the control accepted (server mode),
//                bit 3 the container asked for the status
//   the rest     what the unit sends (0xFF 0xFF, class, type, 32-bit big-endian length, payload)
// A connection reply of a mobile unit opens its recording database under a drive root of the
// run's own. A reply too short for its row is dropped, raises nothing and ends its request; a
// reply no row names changes nothing; a row that ends its request ends it. The unit's date is
// the reply's first four bytes, big-endian; the camera titles are the 32 titles, and a mobile
// unit's recording stores the reply's title bytes as they came (once a later connection reply
// names another kind of unit, it stores none and that is said).
#include "fuzz/FuzzChecks.h"
#include "fuzz/ScratchFolder.h"
#include "platform/win/RegistryStore.h"
#include "platform/win/Warning.h"
#include "readerctl/FakeControlContext.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/database/clsrqdbaccess.h"
#include "readerctl/unitlink/HandleUnitMessage.h"
#include "readerctl/unitlink/UnitLink.h"
#include "readerctl/unitlink/UnitPacketReader.h"
#include "tests/readerctl/SeamFakes.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

using fuzzcheck::Require;
using namespace mor::readerctl;

namespace {

constexpr size_t kMaxReplies = 64;

// The recording database, counting the title blocks it stored.
class CountingDatabase : public clsrqdbaccess {
public:
    int32_t AddCameraTitles(std::span<const uint8_t> data) override {
        const int32_t result = clsrqdbaccess::AddCameraTitles(data);
        titleStores += result == 0 ? 1 : 0;
        return result;
    }
    size_t titleStores = 0;
};

// The replies whose effect this entry checks, by their class and type.
enum class Kind : uint8_t { None = 0, UnitDate, CameraTitles };
Kind ReplyKind(uint8_t messageClass, uint8_t messageType) {
    if (messageClass == 109 && messageType == 12) {
        return Kind::UnitDate;
    }
    if (messageClass == 100 && (messageType == 1 || messageType == 101)) {
        return Kind::CameraTitles;
    }
    return Kind::None;
}

class Dispatch : public FakeUnitPacketSink {
public:
    Dispatch(UnitLink& link, test::FakeControlContext& context, CountingDatabase*& database,
             const size_t& warnings)
        : m_link(link), m_context(context), m_database(database), m_warnings(warnings) {}

    void MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                             const std::vector<uint8_t>& data) override {
        if (++m_replies > kMaxReplies) {
            return;
        }
        // The reply answers a request that went out.
        m_link.ArmRequestTimeout(1000, UnitLink::InputOnArm::Keep);
        const size_t eventsBefore = m_context.events.rows.size();
        const size_t storesBefore = m_database != nullptr ? m_database->titleStores : 0;
        const size_t warningsBefore = m_warnings;
        const UnitReplyRow* row = FindReplyRow(messageClass, messageType, m_context.Source().kind);
        m_link.HandleUnitMessage(messageClass, messageType, data);
        if (row == nullptr) {
            Require(m_link.RequestPending() && m_context.events.rows.size() == eventsBefore,
                    "a reply no row names changed something");
            return;
        }
        if (data.size() < row->leastBytes) {
            Require(!m_link.RequestPending() && m_context.events.rows.size() == eventsBefore,
                    "a reply too short for its row was taken, or left its request open");
            return;
        }
        if (row->pending == PendingRule::Ends) {
            Require(!m_link.RequestPending(), "a reply whose row ends its request left it open");
        }
        switch (ReplyKind(messageClass, messageType)) {
        case Kind::UnitDate: {
            const uint32_t date = uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 |
                                  uint32_t(data[2]) << 8 | uint32_t(data[3]);
            Require(m_link.LinkFlags().unitDate == date, "the unit's date is not the reply's");
            Require(m_context.events.Of<test::row::RQDate>().size() == m_dates + 1,
                    "the unit's date was not raised once");
            ++m_dates;
            break;
        }
        case Kind::CameraTitles:
            Require(m_link.LinkFlags().cameraTitleBytes == data,
                    "the title bytes kept are not the reply's");
            // A mobile unit's recording stores every block as it came; a block of a unit that a
            // later connection reply named another kind is not stored, and that is said.
            if (m_database != nullptr && m_link.RqDatabaseOpen()) {
                if (m_link.UnitKind() == kMobileUnitKind) {
                    Require(m_database->titleStores == storesBefore + 1,
                            "a title block was not stored in the mobile unit's recording");
                    std::vector<uint8_t> stored;
                    Require(data.empty() || (m_database->GetCameraTitles(
                                                 m_database->CurrentTitlesIndex(), stored) == 0 &&
                                             stored == data),
                            "the recording did not store the titles as they came");
                } else {
                    Require(m_database->titleStores == storesBefore && m_warnings > warningsBefore,
                            "a title block of a unit of another kind was stored, or dropped "
                            "without a word");
                }
            }
            break;
        default:
            break;
        }
    }

private:
    UnitLink& m_link;
    test::FakeControlContext& m_context;
    CountingDatabase*& m_database;
    const size_t& m_warnings;
    size_t m_replies = 0;
    size_t m_dates = 0;
};

struct Run {
    Run() {
        setenv("MOR_DRIVE_ROOT", folder.path().c_str(), 1);
        mor::win::RegistryStore::SetInstancePath(folder.path() / "registry.txt");
        mor::win::SetWarningHandler([this](std::string_view) { ++warnings; });
    }
    fuzzcheck::ScratchFolder folder{"unit-replies"};
    size_t warnings = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Run run;
    if (size == 0) {
        return 0;
    }
    const auto recordings = run.folder.path() / "c" / "rq";
    std::filesystem::create_directories(recordings);
    ResetLibraryStateForTests();
    {
        test::FakeControlContext context;
        context.settings.Registry.EventFilePath = "c:\\rq";
        context.settings.Registry.EventFileName = "rq9.rqb";
        context.settings.Registry.AutoRecord = (data[0] & 1) ? 1 : 0;
        SourceState source = context.Source();
        source.kind = (data[0] & 4) ? SourceKind::ServerRemote : SourceKind::Unit;
        context.SetSource(source);
        CountingDatabase* database = nullptr;
        UnitLink link(context);
        link.SetMobileDatabaseFactory([&database] {
            auto made = std::make_unique<CountingDatabase>();
            made->SetPrompt([](const std::string&, unsigned, const std::string&) {});
            made->SetLog([](const std::string&) {});
            database = made.get();
            return made;
        });
        link.LinkFlags().containerAskedMenuBlock = (data[0] & 2) != 0;
        link.LinkFlags().containerAskedStatus = (data[0] & 8) != 0;
        Dispatch dispatch(link, context, database, run.warnings);
        UnitPacketReader reader(dispatch);
        fuzzcheck::NoException([&] { reader.DataArrival(std::span(data + 1, size - 1)); });
        link.Disconnect();
    }
    std::error_code ignored;
    std::filesystem::remove_all(recordings, ignored);
    return 0;
}
