// Adding, editing and deleting rows, and transactions.
#include "DaoTestSupport.h"

using namespace daotest;
using dao::Value;

namespace {

// Changes private copies of fixtures, and small tables built on the spot, through recordsets,
// Execute and transactions. The results are checked from two sides: through the recordset, for the
// cursor, the count and the error numbers, and through the sqlite3 tool, for what really reached
// the file. A change through a recordset runs AddNew or Edit, then SetField, then Update; leaving
// out the first step or moving away before the last one stores nothing.
class Rdb1000Edit : public ::testing::Test {
protected:
    void SetUp() override {
        m_file = CopyFixture(m_folder, "rdb-1000", "x.rdb");
        m_db = Must(dao::OpenDatabase(m_file));
    }
    // Declared before the database and so destroyed after it: the connection lets go of the file
    // before its folder goes.
    ScopedTempDir m_folder;
    std::filesystem::path m_file;
    dao::Database m_db;
};

TEST_F(Rdb1000Edit, AddKeepsTheCurrentRowAndGoesLast) {
    auto rs = Must(m_db.OpenRecordset("SELECT * FROM RecordStream ORDER BY [Camera Number]"));
    Must(rs.SetAbsolutePosition(3));
    const auto before = Must(rs.GetBookmark());
    Must(rs.AddNew());
    Must(rs.SetField("Time", Value::Long(5)));
    // Camera 0 would sort to the front of this recordset, so finding the row at the end shows that
    // additions are not sorted in.
    Must(rs.SetField("Camera Number", Value::Long(0)));
    Must(rs.Update());
    EXPECT_EQ(rs.AbsolutePosition(), 3);
    EXPECT_EQ(Must(rs.GetBookmark()), before);
    ASSERT_TRUE(rs.LastModified());
    // The cursor did not move to the new row, so LastModified is the way to reach it; its key
    // follows the 1000 rows of the fixture.
    EXPECT_EQ(rs.LastModified()->key, 1001);
    EXPECT_EQ(rs.RecordCount(), 1001);
    Must(rs.MoveLast());
    EXPECT_EQ(Integer(rs.GetField("Time")), 5) << "own additions come last";
}

TEST_F(Rdb1000Edit, UpdatesThatMustNotStore) {
    auto rs = Must(m_db.OpenRecordset("RecordStream"));
    // No AddNew or Edit came first, so there is nothing to store and no buffer for SetField to
    // fill.
    EXPECT_EQ(Number(rs.Update()), 3020);
    EXPECT_EQ(Number(rs.SetField("Time", Value::Long(1))), 3020);
    Must(rs.AddNew());
    Must(rs.SetField("Time", Value::Long(77)));
    Must(rs.MoveNext());
    EXPECT_EQ(rs.GetEditMode(), dao::EditMode::None) << "a move drops the addition";
    EXPECT_EQ(Number(rs.Update()), 3020);
    EXPECT_EQ(Sqlite3(m_file, "SELECT count(*) FROM RecordStream WHERE Time = 77"), "0\n");
}

TEST_F(Rdb1000Edit, EditChangesOnlyTheFieldsSet) {
    auto rs = Must(m_db.OpenRecordset("RecordStream"));
    // Positions count from 0 and keys from 1, so position 10 is the row with _dao_row 11 and time
    // 1010.
    Must(rs.SetAbsolutePosition(10));
    Must(rs.Edit());
    Must(rs.SetField("Flags", Value::Byte(9)));
    Must(rs.Update());
    EXPECT_EQ(
        Sqlite3(m_file,
                "SELECT Time, Flags, \"Camera Number\" FROM RecordStream WHERE _dao_row = 11"),
        "1010|9|10\n");
    EXPECT_EQ(rs.AbsolutePosition(), 10);
}

TEST_F(Rdb1000Edit, DeleteMovesToTheNeighbours) {
    auto rs = Must(m_db.OpenRecordset("RecordStream"));
    Must(rs.SetAbsolutePosition(5));
    // The cursor stays on the hole the row leaves: reading or deleting there gives 3167 until a
    // move. Position 5 held time 1005, so MoveNext lands on 1006; once that is deleted too,
    // MovePrevious passes both holes and lands on 1004.
    Must(rs.Delete());
    EXPECT_EQ(rs.RecordCount(), 999);
    EXPECT_EQ(Number(rs.GetField("Time")), 3167);
    EXPECT_EQ(Number(rs.Delete()), 3167);
    Must(rs.MoveNext());
    EXPECT_EQ(Integer(rs.GetField("Time")), 1006);
    Must(rs.Delete());
    Must(rs.MovePrevious());
    EXPECT_EQ(Integer(rs.GetField("Time")), 1004) << "two neighbours gone";
    Must(rs.MoveLast());
    Must(rs.Delete());
    Must(rs.MoveNext());
    EXPECT_TRUE(rs.IsEOF());
}

TEST_F(Rdb1000Edit, DeletingEveryRowWhileWalking) {
    auto rs = Must(m_db.OpenRecordset("SELECT * From RecordStream"));
    while (!rs.IsEOF()) {
        Must(rs.Delete());
        // Needed after the delete, and it skips no row, because the cursor stood on the deleted
        // one and not yet on its successor.
        Must(rs.MoveNext());
    }
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_EQ(Sqlite3(m_file, "SELECT count(*) FROM RecordStream"), "0\n");
}

TEST_F(Rdb1000Edit, TransactionsCommitRollBackAndDoNotNest) {
    {
        auto transaction = Must(m_db.BeginTrans());
        EXPECT_EQ(Number(m_db.BeginTrans()), 3003);
        // Times start at 1000, one row for each value, so this takes 100 of the 1000 rows; the
        // rollback has to bring them all back.
        EXPECT_EQ(Must(m_db.Execute("DELETE FROM RecordStream WHERE Time < 1100")), 100);
        EXPECT_TRUE(transaction.Rollback().ok());
    }
    EXPECT_EQ(Sqlite3(m_file, "SELECT count(*) FROM RecordStream"), "1000\n");
    {
        // That a new transaction can begin here also shows that the rollback ended the first one.
        auto transaction = Must(m_db.BeginTrans());
        EXPECT_EQ(Must(m_db.Execute("UPDATE RecordStream SET Flags = 3 WHERE Time >= 1990")), 10);
        // Not committed: dropped at the end of the scope.
    }
    EXPECT_EQ(Sqlite3(m_file, "SELECT count(*) FROM RecordStream WHERE Flags = 3"), "0\n");
    {
        auto transaction = Must(m_db.BeginTrans());
        EXPECT_EQ(Must(m_db.Execute("DELETE FROM RecordStream WHERE Time < 1100")), 100);
        Must(transaction.CommitTrans());
    }
    EXPECT_EQ(Sqlite3(m_file, "SELECT count(*) FROM RecordStream"), "900\n");
}

TEST_F(Rdb1000Edit, ClosedDatabaseClosesItsRecordsets) {
    auto rs = Must(m_db.OpenRecordset("RecordStream"));
    // Copies of a Database share one connection, so closing this copy also closes m_db and the
    // recordset opened from it. From then on each of them answers 3420, even a second Close.
    auto copy = m_db;
    Must(copy.Close());
    EXPECT_EQ(Number(rs.MoveNext()), 3420);
    EXPECT_EQ(Number(rs.GetField("Time")), 3420);
    EXPECT_EQ(Number(m_db.OpenRecordset("RecordStream")), 3420);
    EXPECT_EQ(Number(m_db.Close()), 3420);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "x.rdb-lock"));
}

} // namespace

namespace {

// A table with an index on a field other than its key, and a field that must hold a value.
dao::Database RankedTable(const ScopedTempDir& folder) {
    auto db = Must(dao::CreateDatabase(folder / "ranked.mdb"));
    // The last argument of the Name field makes it required; Rank and Note may stay Null.
    dao::TableDef table{"Ranked",
                        {dao::FieldDef{"Rank", dao::Type::Long},
                         dao::FieldDef{"Name", dao::Type::Text, 10, 0, false, true},
                         dao::FieldDef{"Note", dao::Type::Text, 10}},
                        {dao::IndexDef{"ByRank", {"Rank"}}}};
    Must(db.AppendTableDef(table));
    return db;
}

void AddRanked(dao::Recordset& rs, int32_t rank) {
    Must(rs.AddNew());
    Must(rs.SetField("Rank", Value::Long(rank)));
    // Name must be filled or Update would refuse the row; rank 15 gets "r15".
    Must(rs.SetField("Name", Value::Text("r" + std::to_string(rank))));
    Must(rs.Update());
}

// Walks in the recordset's current order and leaves the cursor past the last row, so a caller that
// needs a current row has to set it again.
std::vector<int64_t> Ranks(dao::Recordset& rs) {
    std::vector<int64_t> ranks;
    Must(rs.MoveFirst());
    while (!rs.IsEOF()) {
        ranks.push_back(Integer(rs.GetField("Rank")));
        Must(rs.MoveNext());
    }
    return ranks;
}

} // namespace

TEST(DaoTableIndex, AdditionsTakeTheirPlaceInTheIndexOrder) {
    ScopedTempDir folder;
    auto db = RankedTable(folder);
    {
        auto rs = Must(db.OpenRecordset("Ranked", dao::RecordsetType::Table));
        for (const int32_t rank : {30, 10, 20}) {
            AddRanked(rs, rank);
        }
    }
    auto rs = Must(db.OpenRecordset("Ranked", dao::RecordsetType::Table));
    Must(rs.SetIndex("ByRank"));
    EXPECT_EQ(Ranks(rs), (std::vector<int64_t>{10, 20, 30}));
    Must(rs.SetAbsolutePosition(1));
    // Rank 15 goes between 10 and 20. The cursor was on 20 at position 1; it keeps its row, so its
    // position becomes 2.
    AddRanked(rs, 15);
    EXPECT_EQ(Integer(rs.GetField("Rank")), 20) << "the cursor stays on its row";
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    // At the end the cursor stays past the last row.
    Must(rs.MoveLast());
    Must(rs.MoveNext());
    AddRanked(rs, 25);
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(Ranks(rs), (std::vector<int64_t>{10, 15, 20, 25, 30}));
    EXPECT_EQ(rs.RecordCount(), 5);
    // Without an index the additions come last, in key order.
    auto plain = Must(db.OpenRecordset("Ranked", dao::RecordsetType::Table));
    // Key order is the order of adding: 30, 10, 20, then 15 and 25 from the indexed recordset,
    // then 5.
    AddRanked(plain, 5);
    EXPECT_EQ(Ranks(plain), (std::vector<int64_t>{30, 10, 20, 15, 25, 5}));
}

TEST(DaoRequired, ARequiredFieldMustHoldAValue) {
    ScopedTempDir folder;
    auto db = RankedTable(folder);
    auto rs = Must(db.OpenRecordset("Ranked", dao::RecordsetType::Table));
    Must(rs.AddNew());
    Must(rs.SetField("Rank", Value::Long(1)));
    EXPECT_EQ(Number(rs.Update()), 3314) << "added without it";
    // No second AddNew: the refused Update keeps the addition pending with its fields, so it can
    // be completed and tried again.
    Must(rs.SetField("Name", Value()));
    EXPECT_EQ(Number(rs.Update()), 3314) << "added as Null";
    // An empty text counts as a value; only Null is refused.
    Must(rs.SetField("Name", Value::Text("")));
    Must(rs.Update());
    Must(rs.MoveFirst());
    Must(rs.Edit());
    Must(rs.SetField("Note", Value::Text("n")));
    Must(rs.Update()); // an edit that leaves it alone
    Must(rs.Edit());
    Must(rs.SetField("Name", Value()));
    EXPECT_EQ(Number(rs.Update()), 3314) << "edited to Null";
    Must(db.Close());
    // quote() prints '' for an empty text and NULL for Null, which plain output would not tell
    // apart.
    EXPECT_EQ(Sqlite3(folder / "ranked.mdb", "SELECT Rank, quote(Name), Note FROM Ranked"),
              "1|''|n\n");
}

TEST(DaoNearestRow, OneQueryFindsTheLastOfTheNearest) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rdb-times", "t.rdb");
    auto db = Must(dao::OpenDatabase(file, {.exclusive = true, .readOnly = true}));
    struct Case {
        int64_t time;
        int64_t key;
    };
    // Times 100, 200, 200, 300 and 3,000,000,000 at keys 1 to 5.
    for (const Case c : {Case{160, 3}, Case{200, 3}, Case{100, 1}, Case{4294967295, 5}, Case{0, 1},
                         Case{250, 4}}) {
        SCOPED_TRACE(c.time);
        // For 160 the distance to 200 is 40 and to 100 it is 60; 200 stands at keys 2 and 3, and
        // the last one wins. 250 lies 50 from both 200 and 300, and again the later key, 4, is
        // taken. 4294967295 does not fit a signed 32-bit number and must still find key 5.
        const auto found = Must(db.NearestRow("RecordStream", "Time", c.time));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->key, c.key);
    }
    // An unknown field, an unknown table and a field that holds no number each have their own
    // error.
    EXPECT_EQ(Number(db.NearestRow("RecordStream", "Nope", 1)), 3265);
    EXPECT_EQ(Number(db.NearestRow("Nope", "Time", 1)), 3078);
    EXPECT_EQ(Number(db.NearestRow("RecordStream", "Image Data", 1)), 13);
}
