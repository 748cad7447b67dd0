// Opening, recognising, holding, creating, replacing and deleting database files.
#include "DaoTestSupport.h"

#include "platform/win/SysCalls.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace daotest;
namespace fs = std::filesystem;

namespace {

// Puts database files into a known state in a fresh folder, acts on them through the dao
// functions, then checks the error number, the file's bytes and which files remain beside it.
// Connections sit in inner blocks because a hold lasts as long as its last handle. Holds from
// another process come from a forked child that keeps the file open until told to stop, and
// crashes from a child killed while recording. Files that cannot be recognised are refused with
// one number and told apart by their sentence.
std::string JetHeader() {
    // An older-format database: 00 01 00 00, "Standard Jet DB", a zero, then pages of zeros.
    std::string bytes("\x00\x01\x00\x00", 4);
    bytes += "Standard Jet DB";
    // 19 bytes stand so far, so 2029 zeros fill the page of 2048; the first of them ends the name.
    bytes += std::string(2048 - bytes.size(), '\0');
    return bytes;
}

struct RefusalCase {
    const char* name;
    const char* fixture; // built fixture, or nullptr for `bytes`
    // Used only when there is no fixture. Empty is a valid content here, the case "Empty", so the
    // choice depends on the fixture pointer and not on this.
    std::string bytes;
    int32_t number;
    // What follows the quoted path in the message, with its leading blank; the two together must
    // match exactly.
    const char* sentence;
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, NamesTheFileAndLeavesItAsItWas) {
    const RefusalCase& c = GetParam();
    ScopedTempDir folder;
    fs::path file = folder / "x.rdb";
    if (c.fixture != nullptr) {
        file = CopyFixture(folder, c.fixture, "x.rdb");
    } else {
        WriteBytes(file, c.bytes);
    }
    const std::string before = Sha256(file);
    // One pass as a shared writer and one as an exclusive reader: both must be refused with the
    // same words.
    for (const bool readOnly : {false, true}) {
        auto opened = dao::OpenDatabase(file, {.exclusive = readOnly, .readOnly = readOnly});
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error().number, c.number);
        EXPECT_EQ(opened.error().message, "'" + file.string() + "'" + c.sentence);
    }
    EXPECT_EQ(Sha256(file), before);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"x.rdb"}) << "no lock or journal left";
}

// Every case shares the number 3343, so only the sentence tells the user what the file is.
INSTANTIATE_TEST_SUITE_P(
    Files, Refusal,
    ::testing::Values(
        RefusalCase{"Empty", nullptr, "", 3343, " is empty; it is not a database of this program."},
        RefusalCase{"OlderFormatJet", nullptr, JetHeader(), 3343,
                    " is a database in an older format (Jet), which this version cannot read. "
                    "See README, \"Older database files\"."},
        RefusalCase{"AnotherProgramsSqlite", "other-app", "", 3343,
                    " is an SQLite database, but not one written by this program."},
        RefusalCase{"NewerFormat", "newer-format", "", 3343,
                    " was written by a newer version of this program (format 99)."},
        RefusalCase{"TextFile", nullptr, "camera 1 gate\n", 3343,
                    " is not a database of this program."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DaoFiles, IdentifiesEveryKindByContent) {
    ScopedTempDir folder;
    WriteBytes(folder / "jet.mdb", JetHeader());
    WriteBytes(folder / "empty.mdb", "");
    CopyFixture(folder, "other-app", "other.mdb");
    CopyFixture(folder, "rdb-3rows", "ours.rdb");
    // Jet, empty and foreign files all carry the ending .mdb here, so only their content can tell
    // them apart.
    EXPECT_EQ(dao::IdentifyFile(folder / "jet.mdb").value(), dao::FileKind::Jet);
    EXPECT_EQ(dao::IdentifyFile(folder / "empty.mdb").value(), dao::FileKind::Empty);
    EXPECT_EQ(dao::IdentifyFile(folder / "other.mdb").value(), dao::FileKind::OtherSqlite);
    EXPECT_EQ(dao::IdentifyFile(folder / "ours.rdb").value(), dao::FileKind::Ours);
    // A missing file is a kind of its own and not an error.
    EXPECT_EQ(dao::IdentifyFile(folder / "none.rdb").value(), dao::FileKind::Missing);
}

TEST(DaoFiles, MissingFileIsNotCreated) {
    ScopedTempDir folder;
    auto opened = dao::OpenDatabase(folder / "none.rdb");
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().number, 3024);
    // Neither an empty database, as SQLite creates by default, nor a lock file may appear.
    EXPECT_TRUE(folder.Entries().empty());
}

TEST(DaoFiles, CreateRefusesAnExistingFileAndAMissingFolder) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rdb-3rows", "x.rdb");
    const std::string before = Sha256(file);
    auto created = dao::CreateDatabase(file);
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error().number, 3204);
    EXPECT_EQ(Sha256(file), before);
    // The folder "no" does not exist and is not created on the way; that has its own number, 3044,
    // apart from the 3204 for a file that is already there.
    auto nowhere = dao::CreateDatabase(folder / "no" / "x.rdb");
    ASSERT_FALSE(nowhere.ok());
    EXPECT_EQ(nowhere.error().number, 3044);
}

TEST(DaoFiles, SecondWriterAndExclusiveOpensAreRefusedHere) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rdb-3rows", "x.rdb");
    {
        auto writer = Must(dao::OpenDatabase(file));
        // Both connections belong to this process; HoldsReachAChildProcess asks the same across
        // processes.
        EXPECT_EQ(Number(dao::OpenDatabase(file)), 3045) << "second writer";
        EXPECT_EQ(Number(dao::OpenDatabase(file, {.exclusive = true, .readOnly = true})), 3045)
            << "exclusive beside a writer";
        // A shared reader beside the writer sees its new rows in new recordsets.
        auto reader = Must(dao::OpenDatabase(file, {.readOnly = true}));
        auto rs = Must(writer.OpenRecordset("RecordStream"));
        Must(rs.AddNew());
        Must(rs.SetField("Time", dao::Value::Long(400)));
        Must(rs.Update());
        // The recordset is opened after the Update, so it counts the fixture's 3 rows and the new
        // one.
        EXPECT_EQ(Must(reader.OpenRecordset("RecordStream")).RecordCount(), 4);
        // Free although a writer and a reader have the file open: it means that nobody holds it
        // exclusively, not that nobody uses it.
        EXPECT_EQ(Must(dao::ProbeHold(file)), dao::Hold::Free);
    }
    {
        auto exclusive = Must(dao::OpenDatabase(file, {.exclusive = true, .readOnly = true}));
        EXPECT_EQ(Must(dao::ProbeHold(file)), dao::Hold::Exclusive);
        // An exclusive hold keeps out even shared readers, although the holder itself only reads.
        EXPECT_EQ(Number(dao::OpenDatabase(file, {.readOnly = true})), 3045);
        EXPECT_EQ(Number(dao::OpenDatabase(file)), 3045);
        EXPECT_EQ(Number(dao::DeleteDatabaseFile(file)), 3045);
    }
    EXPECT_EQ(Must(dao::ProbeHold(file)), dao::Hold::Free);
    EXPECT_EQ(Must(dao::ProbeHold(folder / "none.rdb")), dao::Hold::NotFound);
}

// A child process that opens `file` as asked, tells the parent through a pipe, and waits for the
// parent to close the other pipe.
class Child {
public:
    Child(const fs::path& file, dao::OpenOptions options) {
        // The first pipe carries the child's answer to the parent, the second the parent's
        // permission to end.
        int ready[2], release[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(release), 0);
        m_pid = ::fork();
        // The child must close its copy of the release pipe's write end. Otherwise it would keep
        // that pipe open itself and never see the end of file it waits for.
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            auto opened = dao::OpenDatabase(file, options);
            const char state = opened.ok() ? 'y' : 'n';
            (void)!::write(ready[1], &state, 1);
            // Blocks until the parent closes its end; until then the opened database, and with it
            // the hold, stays alive. The _exit that follows runs no destructors, so the database
            // is not closed in an orderly way.
            char ignored;
            (void)!::read(release[0], &ignored, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char state = 0;
        // Waits until the child has tried its open, so the tests never race with it.
        EXPECT_EQ(::read(ready[0], &state, 1), 1);
        ::close(ready[0]);
        m_opened = state == 'y';
    }
    // Closing comes first, because the child ends only when its read returns; waiting first would
    // hang. After the wait the child is gone and its hold with it.
    ~Child() {
        ::close(m_release);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    bool opened() const { return m_opened; }

private:
    pid_t m_pid = -1;
    // The write end of the release pipe; closing it is the whole signal.
    int m_release = -1;
    bool m_opened = false;
};

TEST(DaoFiles, HoldsReachAChildProcess) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rdb-3rows", "x.rdb");
    {
        // Empty options mean a shared writer.
        Child writer(file, {});
        ASSERT_TRUE(writer.opened());
        EXPECT_EQ(Number(dao::OpenDatabase(file)), 3045) << "second writer";
        EXPECT_EQ(Number(dao::OpenDatabase(file, {.exclusive = true, .readOnly = true})), 3045);
        EXPECT_EQ(Number(dao::DeleteDatabaseFile(file)), 3045);
        // A shared reader is still let in beside the other process's writer.
        EXPECT_TRUE(Must(dao::OpenDatabase(file, {.readOnly = true})).IsOpen());
    }
    {
        Child exclusive(file, {.exclusive = true, .readOnly = true});
        ASSERT_TRUE(exclusive.opened());
        EXPECT_EQ(Must(dao::ProbeHold(file)), dao::Hold::Exclusive);
        EXPECT_EQ(Number(dao::OpenDatabase(file, {.readOnly = true})), 3045);
    }
    {
        // The roles turned round: this process holds the file and the child has to be refused.
        auto here = Must(dao::OpenDatabase(file, {.exclusive = true, .readOnly = true}));
        Child refused(file, {.readOnly = true});
        EXPECT_FALSE(refused.opened());
    }
    // The children ended without closing their databases, so an empty folder also shows that
    // nothing of theirs stayed beside the file.
    Must(dao::DeleteDatabaseFile(file));
    EXPECT_TRUE(folder.Entries().empty());
}

TEST(DaoFiles, LockConflictPlannedThroughTheSystemCallTable) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rdb-3rows", "x.rdb");
    // EAGAIN is how fcntl reports a lock that someone else holds, so the first such call acts out
    // a conflict without a second process.
    mor::win::ScopedSysCallFaults faults{{mor::win::SysCall::Fcntl, 1, EAGAIN, -1, 1}};
    auto opened = dao::OpenDatabase(file);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().number, 3045);
    // Shows that the refusal came from the planned failure and not from something else.
    EXPECT_EQ(faults.Fired(), 1);
}

TEST(DaoFiles, ReadOnlyFileOpensOnlyForReading) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rdb-3rows", "x.rdb");
    fs::permissions(file, fs::perms(0444));
    const std::string before = Sha256(file);
    // Opening for writing fails at once, not only at the first change.
    EXPECT_EQ(Number(dao::OpenDatabase(file)), 3027);
    {
        auto db = Must(dao::OpenDatabase(file, {.exclusive = true, .readOnly = true}));
        auto rs = Must(db.OpenRecordset("RecordStream"));
        EXPECT_EQ(rs.RecordCount(), 3);
        // Refused already at AddNew and Edit, before any field can be set.
        EXPECT_EQ(Number(rs.AddNew()), 3027);
        EXPECT_EQ(Number(rs.Edit()), 3027);
        EXPECT_EQ(Number(db.SetProperty("Video Format", dao::Value::Byte(1))), 3027);
    }
    EXPECT_EQ(Number(dao::DeleteDatabaseFile(file)), 3027);
    auto built = Must(dao::CreateDatabase(folder / "x.rdb.new-aaaaaa"));
    Must(built.Close());
    EXPECT_EQ(Number(dao::ReplaceDatabaseFile(folder / "x.rdb.new-aaaaaa", file)), 3027);
    EXPECT_EQ(Sha256(file), before);
    // The refused replace has removed the built file as well.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"x.rdb"});
    // The mobile-unit recordings replace such a file with a fresh one.
    built = Must(dao::CreateDatabase(folder / "x.rdb.new-bbbbbb"));
    Must(built.Close());
    Must(dao::ReplaceDatabaseFile(folder / "x.rdb.new-bbbbbb", file, dao::ReadOnlyFinal::Replace));
    // The built file has no tables while the fixture has some, so 0 proves that the replacement
    // took place.
    EXPECT_EQ(Must(Must(dao::OpenDatabase(file)).TableDefs()).size(), 0u);
}

TEST(DaoFiles, LockFileLivesWhileOpenAndALeftoverBlocksNothing) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rdb-3rows", "x.rdb");
    {
        auto a = Must(dao::OpenDatabase(file, {.readOnly = true}));
        auto b = Must(dao::OpenDatabase(file, {.readOnly = true}));
        EXPECT_TRUE(fs::exists(folder / "x.rdb-lock"));
        // The lock file belongs to all connections together; only the last one to go takes it
        // away.
        Must(a.Close());
        EXPECT_TRUE(fs::exists(folder / "x.rdb-lock")) << "b still holds it";
    }
    EXPECT_FALSE(fs::exists(folder / "x.rdb-lock"));
    // An empty lock file as a crash might leave it. It is not the hold itself, so opening and
    // probing go on as if it were not there.
    WriteBytes(folder / "x.rdb-lock", "");
    EXPECT_TRUE(Must(dao::OpenDatabase(file)).IsOpen());
    EXPECT_EQ(Must(dao::ProbeHold(file)), dao::Hold::Free);
}

TEST(DaoFiles, ReplaceAndDeleteTakeTheFilesBesideWithThem) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rdb-3rows", "x.rdb");
    {
        auto built = Must(dao::CreateDatabase(folder / "x.rdb.new-cccccc"));
        Must(built.AppendProperty("Version Number", dao::Type::Text, dao::Value::Text("1.1")));
        // The old file is in use: the replace is refused and the built file goes.
        auto open = Must(dao::OpenDatabase(file, {.readOnly = true}));
        Must(built.Close());
        // Planted beside the target, not beside the built file; the successful replace further
        // down has to clear it away.
        WriteBytes(folder / "x.rdb-journal", "an old journal");
        EXPECT_EQ(Number(dao::ReplaceDatabaseFile(folder / "x.rdb.new-cccccc", file)), 3045);
        // A refused replace uses up the built file all the same, so it must be built again for
        // another try.
        EXPECT_FALSE(fs::exists(folder / "x.rdb.new-cccccc"));
    }
    auto built = Must(dao::CreateDatabase(folder / "x.rdb.new-dddddd"));
    Must(built.AppendProperty("Version Number", dao::Type::Text, dao::Value::Text("1.1")));
    Must(built.Close());
    Must(dao::ReplaceDatabaseFile(folder / "x.rdb.new-dddddd", file));
    // SQLite looks for a journal by the database's name, so the old one must not stay beside the
    // new file.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"x.rdb"});
    EXPECT_EQ(Text(Must(dao::OpenDatabase(file)).Property("Version Number")), "1.1");
    Must(dao::DeleteDatabaseFile(file));
    EXPECT_TRUE(folder.Entries().empty());
    EXPECT_EQ(Number(dao::DeleteDatabaseFile(file)), 3024);
}

TEST(DaoFiles, AStaleJournalNeverMeetsANewFileOfItsName) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rdb-3rows", "x.rdb");
    // A hot journal left by a crash of the old file.
    WriteBytes(folder / "x.rdb-journal", ReadBytes(FixtureSource("rdb-1000")).substr(0, 8192));
    // Only the journal stays behind, under the name the new database is about to take.
    fs::remove(file);
    {
        auto db = Must(dao::CreateDatabase(file));
        EXPECT_TRUE(Must(db.TableDefs()).empty());
    }
    EXPECT_EQ(IntegrityCheck(file), "ok\n");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"x.rdb"});
}

TEST(DaoFiles, UniqueNamesDoNotClash) {
    ScopedTempDir folder;
    auto a = Must(dao::CreateUniqueDatabase(folder.path(), "temp", ".mdb"));
    auto b = Must(dao::CreateUniqueDatabase(folder.path(), "temp", ".mdb"));
    EXPECT_NE(a.Name(), b.Name());
    // Six characters go between the dash and the ending, 15 in all.
    EXPECT_EQ(a.Name().filename().string().size(), std::string("temp-XXXXXX.mdb").size());
    EXPECT_EQ(a.Name().parent_path(), folder.path());
}

// A child records into `file` through a write-ahead log and is killed mid-stream, after at
// least 21 rows were committed.
void RecordAndCrash(const fs::path& file) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        auto db = dao::OpenDatabase(file, {.recording = true});
        if (!db.ok()) {
            ::_exit(1);
        }
        auto rs = db.value().OpenRecordset("RecordStream");
        const std::vector<uint8_t> image(30000, 0x5A);
        // Has no end of its own: the child records until it is killed, or leaves with 2 when an
        // Update fails.
        for (int i = 0;; ++i) {
            (void)rs.value().AddNew();
            (void)rs.value().SetField("Time", dao::Value::Long(1000 + i));
            (void)rs.value().AppendChunk("Image Data", image);
            if (!rs.value().Update().ok()) {
                ::_exit(2);
            }
            // At i = 20 the 21st Update has succeeded, which is the least number of rows the
            // parent may count on.
            if (i == 20) {
                const char one = '1';
                (void)!::write(ready[1], &one, 1);
            }
        }
    }
    ::close(ready[1]);
    char got = 0;
    // If the child ends early, the pipe closes and the read returns 0, so the test fails here
    // instead of hanging.
    ASSERT_EQ(::read(ready[0], &got, 1), 1);
    ::close(ready[0]);
    ::kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so the child had no chance to close the database and fold its log
    // back. Waiting for it makes sure that its locks are gone before the file is opened again.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that left by itself with 1 or 2 did not crash while recording and would not show
    // what is wanted.
    ASSERT_TRUE(WIFSIGNALED(status));
}

TEST(DaoFiles, ARecordingCutShortIsRecoveredBeforeItIsRead) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rdb-3rows", "x.rdb");
    RecordAndCrash(file);
    // The asserts in the helper leave only the helper, so the test checks for itself that there is
    // a log to recover.
    ASSERT_TRUE(fs::exists(folder / "x.rdb-wal"));
    {
        // Even a read-only open first puts the log back into the file; afterwards the log is gone.
        auto db = Must(dao::OpenDatabase(file, {.exclusive = true, .readOnly = true}));
        auto rs = Must(db.OpenRecordset("RecordStream"));
        // At least 24: the child went on adding between its signal and the kill.
        EXPECT_GE(rs.RecordCount(), 3 + 21);
        Must(rs.MoveLast());
        EXPECT_EQ(Must(rs.FieldSize("Image Data")), 30000) << "the last row is whole";
    }
    EXPECT_FALSE(fs::exists(folder / "x.rdb-wal"));
    EXPECT_EQ(IntegrityCheck(file), "ok\n");
}

TEST(DaoFiles, ALeftoverLogOnAReadOnlyFileIsDamage) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rdb-3rows", "x.rdb");
    RecordAndCrash(file);
    ASSERT_TRUE(fs::exists(folder / "x.rdb-wal"));
    // Now the log cannot be put back into the file. Opening without it would silently hide the
    // recorded rows, so the open fails and names the log.
    fs::permissions(file, fs::perms(0444));
    auto opened = dao::OpenDatabase(file, {.exclusive = true, .readOnly = true});
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().number, 3049);
    EXPECT_NE(opened.error().message.find("x.rdb-wal"), std::string::npos);
}

} // namespace

// A recording connection takes its write-ahead log at its first change: opened, read and closed
// without one, the file keeps every byte; with one, the log lives while it is open and goes back
// into the file at its close.
TEST(DaoFiles, ARecordingOpenWritesNothingUntilItsFirstChange) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rdb-3rows", "x.rdb");
    const std::string before = Sha256(file);
    {
        auto db = Must(dao::OpenDatabase(file, {.recording = true}));
        auto rs = Must(db.OpenRecordset("RecordStream"));
        EXPECT_EQ(Integer(rs.GetField("Time")), 100);
        Must(db.EnsureInternalIndex("Camera Titles", {"Index"})); // CTIndex already serves
        Must(db.Close());
    }
    // Reading, asking for an index that is already served and closing leave every byte alone,
    // although the connection may write.
    EXPECT_EQ(Sha256(file), before);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"x.rdb"});
    {
        auto db = Must(dao::OpenDatabase(file, {.recording = true}));
        auto rs = Must(db.OpenRecordset("RecordStream"));
        Must(rs.AddNew());
        Must(rs.SetField("Time", dao::Value::Long(400)));
        Must(rs.Update());
        EXPECT_TRUE(fs::exists(folder / "x.rdb-wal"));
        Must(db.Close());
    }
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"x.rdb"});
    // Write-ahead mode is stored in the file itself, so "delete" shows that the close also
    // switched the file back, besides keeping the fourth row.
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM RecordStream; PRAGMA journal_mode"),
              "4\ndelete\n");
}
