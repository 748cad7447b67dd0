// Damaged files: the open or the damaged rows fail with the layer's numbers, the other rows
// read, and nothing crashes or hangs.
#include "DaoTestSupport.h"
#include "DaoWalk.h"

#include <fstream>

using namespace daotest;
namespace fs = std::filesystem;

namespace {

// Overwrites `bytes` at `offset` of `file`.
void Patch(const fs::path& file, size_t offset, const std::string& bytes) {
    // Opening for both reading and writing keeps the existing contents. With out alone the stream
    // would empty the file first, and the damage would no longer be limited to the patched bytes.
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(std::streamoff(offset));
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// SQLite's dbstat table has a row for each page of a table or index, with its type and its number
// counted from 1. If no page matches, the output is empty and std::stoul throws, which fails the
// test.
size_t FirstPage(const fs::path& file, const std::string& table, const std::string& type) {
    const std::string page = Sqlite3(file, "SELECT pageno FROM dbstat WHERE name = '" + table +
                                               "' AND pagetype = '" + type + "' LIMIT 1");
    return size_t(std::stoul(page));
}

// damage is a plain function pointer, so the lambdas given for it can't capture anything.
// someRowsRead is set where the damage hits a single page of one table and rows elsewhere must
// still read.
struct CorruptCase {
    const char* name;
    const char* fixture;
    void (*damage)(const fs::path&);
    bool someRowsRead;
};

class Corrupt : public ::testing::TestWithParam<CorruptCase> {};

// The damage is done to a copy, so the fixture stays whole for other cases. An open that fails
// must carry one of the allowed numbers and ends the case, as there is then nothing to walk.
TEST_P(Corrupt, FailsWithTheLayersNumbersAndReadsTheRest) {
    const CorruptCase& c = GetParam();
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, c.fixture, "x.rdb");
    c.damage(file);
    const WalkResult walk = WalkEverything(file);
    const std::set<int32_t> allowed{3343, 3049, 3421, 3043};
    if (walk.openError != 0) {
        EXPECT_TRUE(allowed.count(walk.openError)) << walk.openError;
        return;
    }
    for (const int32_t number : walk.errors) {
        EXPECT_TRUE(allowed.count(number)) << number;
    }
    if (c.someRowsRead) {
        EXPECT_GT(walk.rowsRead, 0);
    }
}

// Offsets 16 and 68 lie in the SQLite file header: the two-byte big-endian page size, where 1
// means 65536, and the application id. The explicit length 2 is needed because the first byte is
// NUL.
INSTANTIATE_TEST_SUITE_P(
    Files, Corrupt,
    ::testing::Values(
        CorruptCase{"TruncatedToHalf", "rdb-1000",
                    [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }, false},
        CorruptCase{"PageSizeOne", "rdb-1000",
                    [](const fs::path& f) { Patch(f, 16, std::string("\x00\x01", 2)); }, false},
        CorruptCase{"RecordStreamLeafZeroed", "rdb-1000",
                    [](const fs::path& f) {
                        // Pages count from 1, so page 5 would start at 4 * 4096 = 16384. A zeroed
                        // leaf has no valid page type, so SQLite can't read the rows on it.
                        const size_t page = FirstPage(f, "RecordStream", "leaf");
                        Patch(f, (page - 1) * 4096, std::string(4096, '\0'));
                    },
                    true},
        CorruptCase{"ImageOverflowPageZeroed", "rdb-3rows",
                    [](const fs::path& f) {
                        // An overflow page carries the tail of a row too long for its leaf. The
                        // leaf itself is untouched here, so only values reaching into this page
                        // are damaged.
                        const size_t page = FirstPage(f, "RecordStream", "overflow");
                        Patch(f, (page - 1) * 4096, std::string(4096, '\0'));
                    },
                    true},
        CorruptCase{"OursButWithoutTheLayersTables", "other-app",
                    [](const fs::path& f) { Patch(f, 68, std::string("DAOJ")); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DaoCorrupt, APropertyOfTheWrongKind) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rdb-3rows", "x.rdb");
    // The text goes in behind the layer's back, straight into its property table. Reading it then
    // gives an error number, while a set through the layer replaces it without needing a readable
    // old value.
    Sqlite3(file, "UPDATE _dao_properties SET value = 'x' WHERE name = 'Video Format'", true);
    auto db = Must(dao::OpenDatabase(file));
    EXPECT_EQ(Number(db.Property("Video Format")), 3421);
    Must(db.SetProperty("Video Format", dao::Value::Text("1")));
    EXPECT_EQ(Must(db.Property("Video Format")).Integer(), 1) << "a set mends it";
}

TEST(DaoCorrupt, OursWithoutTheLayersTablesIsAnotherProgramsFile) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "other-app", "x.rdb");
    // With the id patched in, the file is marked as the layer's own but still lacks its tables.
    // The open must then fail with 3343 and a message that says so, not on a later query.
    Patch(file, 68, std::string("DAOJ"));
    auto opened = dao::OpenDatabase(file);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().number, 3343);
    EXPECT_NE(opened.error().message.find("not one written by this program"), std::string::npos);
}

} // namespace
