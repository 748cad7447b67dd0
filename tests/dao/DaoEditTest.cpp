// Adding, editing and deleting rows, and transactions.
#include "DaoTestSupport.h"

using namespace daotest;
using dao::Value;

namespace {

class Rdb1000Edit : public ::testing::Test {
protected:
    void SetUp() override {
        m_file = CopyFixture(m_folder, "rdb-1000", "x.rdb");
        m_db = Must(dao::OpenDatabase(m_file));
    }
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
    Must(rs.SetField("Camera Number", Value::Long(0)));
    Must(rs.Update());
    EXPECT_EQ(rs.AbsolutePosition(), 3);
    EXPECT_EQ(Must(rs.GetBookmark()), before);
    ASSERT_TRUE(rs.LastModified());
    EXPECT_EQ(rs.LastModified()->key, 1001);
    EXPECT_EQ(rs.RecordCount(), 1001);
    Must(rs.MoveLast());
    EXPECT_EQ(Integer(rs.GetField("Time")), 5) << "own additions come last";
}

TEST_F(Rdb1000Edit, UpdatesThatMustNotStore) {
    auto rs = Must(m_db.OpenRecordset("RecordStream"));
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
        Must(rs.MoveNext());
    }
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_EQ(Sqlite3(m_file, "SELECT count(*) FROM RecordStream"), "0\n");
}

TEST_F(Rdb1000Edit, TransactionsCommitRollBackAndDoNotNest) {
    {
        auto transaction = Must(m_db.BeginTrans());
        EXPECT_EQ(Number(m_db.BeginTrans()), 3003);
        EXPECT_EQ(Must(m_db.Execute("DELETE FROM RecordStream WHERE Time < 1100")), 100);
        transaction.Rollback();
    }
    EXPECT_EQ(Sqlite3(m_file, "SELECT count(*) FROM RecordStream"), "1000\n");
    {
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
    auto copy = m_db;
    Must(copy.Close());
    EXPECT_EQ(Number(rs.MoveNext()), 3420);
    EXPECT_EQ(Number(rs.GetField("Time")), 3420);
    EXPECT_EQ(Number(m_db.OpenRecordset("RecordStream")), 3420);
    EXPECT_EQ(Number(m_db.Close()), 3420);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "x.rdb-lock"));
}

} // namespace
