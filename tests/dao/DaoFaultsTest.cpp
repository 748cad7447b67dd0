// Writes and syncs failing at every point of a create, an add, an edit and a delete: each run
// ends in success or a clear error, the file reopens whole and its rows are old or new, never
// half-written.
#include "DaoTestSupport.h"

#include "platform/win/SysCalls.h"

#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace daotest;
using dao::Value;
using mor::win::SysCall;
namespace fs = std::filesystem;

namespace {

// Runs each operation again and again on a fresh three-row copy, making the first, then the
// second, then the third call of one system call fail, until a run ends before its planned failure
// comes up. The operations hand back their first error through DAO_TRY, and the test then reopens
// the file and judges it with the sqlite3 tool. A separate test meets a real refused write in a
// child process under a file size limit. This image is what the operations store, hence the 30000
// in the expected texts.
const std::vector<uint8_t> kImage(30000, 0xA5);

struct Operation {
    // More than a label: a name beginning with "CreateOver" makes the test also compare the old
    // file byte for byte after a failure.
    const char* name;
    // Opens its own database and must have let go of it on return, since the test opens the file
    // for writing right afterwards.
    std::function<mor::Result<void>(const fs::path&)> run;
    // What the sqlite3 tool reads afterwards: one of these, old or new.
    const char* check;
    // The order counts: the old state first and the new one last, because a successful run is held
    // against the last entry.
    std::vector<std::string> oldOrNew;
};

mor::Result<void> AddImage(const fs::path& file) {
    auto db = dao::OpenDatabase(file, {.recording = true});
    DAO_TRY(db);
    auto rs = db.value().OpenRecordset("RecordStream");
    DAO_TRY(rs);
    DAO_TRY(rs.value().AddNew());
    DAO_TRY(rs.value().SetField("Time", Value::Long(400)));
    DAO_TRY(rs.value().AppendChunk("Image Data", kImage));
    DAO_TRY(rs.value().Update());
    // Closing a recording puts its write-ahead log back into the file, which can fail too, so the
    // result of Close is the result of the operation.
    return db.value().Close();
}

mor::Result<void> EditRow(const fs::path& file) {
    auto db = dao::OpenDatabase(file);
    DAO_TRY(db);
    auto rs = db.value().OpenRecordset("RecordStream");
    DAO_TRY(rs);
    // On to the second row, time 200, which holds the largest image, 250000 bytes.
    DAO_TRY(rs.value().MoveNext());
    DAO_TRY(rs.value().Edit());
    DAO_TRY(rs.value().SetField("Flags", Value::Byte(7)));
    // The first chunk after Edit replaces the stored image and does not extend it: 250000 bytes
    // become 30000, not 280000.
    DAO_TRY(rs.value().AppendChunk("Image Data", kImage));
    return rs.value().Update();
}

mor::Result<void> DeleteRow(const fs::path& file) {
    auto db = dao::OpenDatabase(file);
    DAO_TRY(db);
    auto rs = db.value().OpenRecordset("RecordStream");
    DAO_TRY(rs);
    DAO_TRY(rs.value().MoveNext());
    return rs.value().Delete();
}

mor::Result<void> DeleteGroupInOneTransaction(const fs::path& file) {
    auto db = dao::OpenDatabase(file);
    DAO_TRY(db);
    auto transaction = db.value().BeginTrans();
    DAO_TRY(transaction);
    // Leaves one of three rows, and the update below clears both camera titles. Together that
    // reads "1|0"; a "1|2" would mean that only half of the transaction was kept. An early return
    // drops the transaction uncommitted.
    DAO_TRY(db.value().Execute("DELETE FROM RecordStream WHERE Time >= 200"));
    DAO_TRY(db.value().Execute("UPDATE [Camera Titles] SET [Camera Title Data] = NULL"));
    return transaction.value().CommitTrans();
}

mor::Result<void> SetProperty(const fs::path& file) {
    auto db = dao::OpenDatabase(file);
    DAO_TRY(db);
    return db.value().SetProperty("Video Format", Value::Text("1"));
}

// A new recording built beside the old file and renamed over it; a failure removes the
// half-built file, as the classes do.
mor::Result<void> CreateOver(const fs::path& file, dao::NewFile kind) {
    const fs::path built = file.string() + ".new-abcdef";
    // A lambda, so that every early return ends in the one cleanup below, with the database and
    // recordset already gone.
    auto result = [&]() -> mor::Result<void> {
        auto db = dao::CreateDatabase(built, dao::dbLangGeneral, kind);
        DAO_TRY(db);
        DAO_TRY(db.value().AppendProperty("Version Number", dao::Type::Text, Value::Text("1.1")));
        DAO_TRY(db.value().AppendTableDef({"RecordStream",
                                           {dao::FieldDef{"Time", dao::Type::Long},
                                            dao::FieldDef{"Image Data", dao::Type::LongBinary}},
                                           {}}));
        auto rs = db.value().OpenRecordset("RecordStream");
        DAO_TRY(rs);
        DAO_TRY(rs.value().AddNew());
        DAO_TRY(rs.value().AppendChunk("Image Data", kImage));
        DAO_TRY(rs.value().Update());
        // The new file must be closed before it can be renamed over the old one.
        DAO_TRY(db.value().Close());
        return dao::ReplaceDatabaseFile(built, file);
    }();
    if (!result.ok()) {
        // With an error code the removal does not throw, and a file that is already gone is no
        // problem.
        std::error_code ignored;
        fs::remove(built, ignored);
        fs::remove(built.string() + "-journal", ignored);
    }
    return result;
}

class FaultAtEveryPoint : public ::testing::TestWithParam<Operation> {};

TEST_P(FaultAtEveryPoint, LeavesTheFileWholeAndOldOrNew) {
    const Operation& op = GetParam();
    struct Plan {
        SysCall call;
        int error;
        // The error numbers accepted when this call fails; a full disk may come out as 3026 or as
        // 3043.
        std::vector<int32_t> numbers;
    };
    for (const Plan& plan :
         {Plan{SysCall::Pwrite, ENOSPC, {3026, 3043}}, Plan{SysCall::Write, ENOSPC, {3026, 3043}},
          Plan{SysCall::Fdatasync, EIO, {3043}}, Plan{SysCall::Rename, EIO, {3043}}}) {
        // The upper bound only keeps the loop finite; it normally ends at the break below, at n =
        // 1 for an operation that never makes this call.
        for (int n = 1; n < 200; ++n) {
            SCOPED_TRACE(std::string(op.name) + " call " + std::to_string(int(plan.call)) +
                         " failing at " + std::to_string(n));
            ScopedTempDir folder;
            const auto file = CopyFixture(folder, "rdb-3rows", "x.rdb");
            const bool create = std::string(op.name).starts_with("CreateOver");
            // Only a create promises the old bytes after a failure. The others change the file in
            // place, so their contents are compared instead.
            const std::string before = create ? Sha256(file) : std::string();
            mor::Result<void> result = mor::Ok();
            int fired = 0;
            {
                // Lives only in this block: the reopening and the checks below must run with
                // working system calls.
                mor::win::ScopedSysCallFaults faults{{plan.call, n, plan.error, -1, 1}};
                result = op.run(file);
                // Has to be read before the faults go out of scope.
                fired = faults.Fired();
            }
            if (fired == 0) {
                EXPECT_TRUE(result.ok()) << result.error().message;
                break; // the operation made fewer calls than n
            }
            if (!result.ok()) {
                EXPECT_TRUE(std::find(plan.numbers.begin(), plan.numbers.end(),
                                      result.error().number) != plan.numbers.end())
                    << result.error().number << " " << result.error().message;
            }
            // Reopening rolls back what a failed commit left; then the file is whole.
            {
                // Opened for writing, as a read-only connection could not be relied on to roll
                // anything back into the file.
                auto db = dao::OpenDatabase(file);
                ASSERT_TRUE(db.ok()) << db.error().message;
                Must(db.value().Close());
            }
            EXPECT_EQ(IntegrityCheck(file), "ok\n");
            const std::string state = Sqlite3(file, op.check);
            EXPECT_TRUE(std::find(op.oldOrNew.begin(), op.oldOrNew.end(), state) !=
                        op.oldOrNew.end())
                << state;
            // For the other operations an error may go with either state, for instance when the
            // row was committed and only the close failed.
            if (!result.ok() && create) {
                EXPECT_EQ(Sha256(file), before) << "a failed create leaves the old file";
            }
            // A run may succeed although a call failed, but then the change must really be there.
            if (result.ok()) {
                EXPECT_EQ(state, op.oldOrNew.back()) << "a success is the new state";
            }
            // No lock, journal, log or half-built file may stay behind.
            EXPECT_EQ(folder.Entries(), std::vector<std::string>{"x.rdb"});
        }
    }
}

// Gives the row count, then time:flags:image length for each row, as in "3|100:0:2 200:1:250000
// 300:2:N". The coalesce calls matter: joining with a Null gives Null, and group_concat leaves
// Nulls out, so a row without Flags or image would vanish from the list.
const char* kRows = "SELECT count(*), group_concat(Time || ':' || coalesce(Flags, '') || ':' || "
                    "coalesce(length(\"Image Data\"), "
                    "'N'), ' ') FROM RecordStream";

// The create cases ask for the table "Camera Titles", which only the fixture has: 1 means the old
// file is still there, 0 that the new recording took its place.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultAtEveryPoint,
    ::testing::Values(
        Operation{
            "Add",
            AddImage,
            kRows,
            {"3|100:0:2 200:1:250000 300:2:N\n", "4|100:0:2 200:1:250000 300:2:N 400::30000\n"}},
        Operation{"Edit",
                  EditRow,
                  kRows,
                  {"3|100:0:2 200:1:250000 300:2:N\n", "3|100:0:2 200:7:30000 300:2:N\n"}},
        Operation{"Delete",
                  DeleteRow,
                  kRows,
                  {"3|100:0:2 200:1:250000 300:2:N\n", "2|100:0:2 300:2:N\n"}},
        Operation{"GroupDelete",
                  DeleteGroupInOneTransaction,
                  "SELECT count(*), (SELECT count(\"Camera Title Data\") FROM \"Camera Titles\") "
                  "FROM RecordStream",
                  {"3|2\n", "1|0\n"}},
        Operation{"Property",
                  SetProperty,
                  "SELECT value FROM _dao_properties WHERE name = 'Video Format'",
                  {"0\n", "1\n"}},
        Operation{"CreateOver",
                  [](const fs::path& file) { return CreateOver(file, dao::NewFile::Durable); },
                  "SELECT count(*) FROM sqlite_schema WHERE name = 'Camera Titles'",
                  {"1\n", "0\n"}},
        // Unsynced until the rename: its one sync failing is a failed create like any other.
        Operation{"CreateOverBuiltBeside",
                  [](const fs::path& file) { return CreateOver(file, dao::NewFile::BuiltBeside); },
                  "SELECT count(*) FROM sqlite_schema WHERE name = 'Camera Titles'",
                  {"1\n", "0\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The real path to a full disk: a child whose files may not grow past 600 KB records until a
// write fails, and tells the error's number by its exit status.
TEST(DaoFullDisk, AFileSizeLimitEndsTheRecordingWithItsNumber) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rdb-3rows", "x.rdb");
    const pid_t pid = ::fork();
    // The child ignores SIGXFSZ, whose default action would kill it; the write over the limit then
    // fails with an error instead. It leaves through _exit, so it does not run the parent's
    // destructors and remove the folder.
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{600 * 1024, 600 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // 100 images of 30000 bytes come to 3,000,000, far over the limit of 614,400, so an add
        // has to fail before the loop ends.
        for (int i = 0; i < 100; ++i) {
            auto added = AddImage(file);
            // An exit status has only 8 bits, so 3043 travels as 43, 3026 as 26 and any other
            // error as 1; 0 would mean that nothing failed.
            if (!added.ok()) {
                ::_exit(added.error().number == 3043 ? 43 : added.error().number == 3026 ? 26 : 1);
            }
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 43) << "3043 from the write the limit refused";
    {
        auto db = Must(dao::OpenDatabase(file));
        auto rs = Must(db.OpenRecordset("RecordStream"));
        // Goes backwards from the last row and stops at position 2, because positions 0 to 2 are
        // the fixture's own rows with other image sizes.
        for (Must(rs.MoveLast()); rs.AbsolutePosition() >= 3; Must(rs.MovePrevious())) {
            EXPECT_EQ(Must(rs.FieldSize("Image Data")), 30000) << "every stored row whole";
        }
    }
    EXPECT_EQ(IntegrityCheck(file), "ok\n");
}

} // namespace
