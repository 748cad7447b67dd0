// Moving through recordsets: ends, positions, bookmarks, order, Find and Seek.
#include "DaoTestSupport.h"

#include <cmath>

using namespace daotest;
using dao::Value;

namespace {

class Rdb1000 : public ::testing::Test {
protected:
    // Must throws when the copy or the open fails, so GoogleTest reports the failure and skips the
    // test body instead of running it on a closed m_db.
    void SetUp() override {
        m_db = Must(dao::OpenDatabase(CopyFixture(m_folder, "rdb-1000", "x.rdb")));
    }
    // Declared before m_db so that it is destroyed after it: the database closes before its folder
    // goes.
    ScopedTempDir m_folder;
    dao::Database m_db;
};

TEST(DaoNavigation, EmptySet) {
    ScopedTempDir folder;
    auto db = Must(dao::OpenDatabase(CopyFixture(folder, "rdb-1000", "x.rdb")));
    // Parameters are passed as a pointer and a count, so the value needs a name and must live
    // through the call.
    const Value none = Value::Long(-5);
    auto rs = Must(db.OpenRecordset("SELECT * FROM RecordStream WHERE Time = ?",
                                    dao::RecordsetType::Dynaset, {&none, 1}));
    // With no rows both ends are true at once, and the position is -1 rather than 0, which would
    // name a first row.
    EXPECT_TRUE(rs.IsBOF());
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_EQ(rs.AbsolutePosition(), -1);
    // Moving and reading fail with the same number, so a caller has one code to test for the lack
    // of a current row.
    EXPECT_EQ(Number(rs.MoveFirst()), 3021);
    EXPECT_EQ(Number(rs.GetField("Time")), 3021);
}

TEST_F(Rdb1000, PastTheEnd) {
    auto rs = Must(m_db.OpenRecordset("RecordStream"));
    Must(rs.MoveLast());
    EXPECT_EQ(Integer(rs.GetField("Time")), 1999);
    // Leaving the last row is a successful move onto the end; only a further step from there is an
    // error.
    Must(rs.MoveNext());
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(Number(rs.MoveNext()), 3021);
    EXPECT_EQ(Number(rs.GetField("Time")), 3021);
    // The refused MoveNext has not moved anything: one step back from the end lands on the last
    // row, 1999.
    Must(rs.MovePrevious());
    EXPECT_EQ(Integer(rs.GetField("Time")), 1999);
    Must(rs.MoveFirst());
    // The front mirrors the end: the first step before row 0 succeeds and sets BOF, the second
    // fails.
    Must(rs.MovePrevious());
    EXPECT_TRUE(rs.IsBOF());
    EXPECT_EQ(Number(rs.MovePrevious()), 3021);
}

TEST(DaoNavigation, PercentPositionsOfFiveRows) {
    ScopedTempDir folder;
    auto db = Must(dao::OpenDatabase(CopyFixture(folder, "rdb-times", "t.rdb")));
    auto rs = Must(db.OpenRecordset("RecordStream"));
    // The percentage is position * 100 / count, so the last of five rows reads 4 * 100 / 5 = 80
    // and no row reads 100. The loop's last MoveNext leaves the set at its end, from where setting
    // a percentage must still work.
    for (const float expected : {0.0f, 20.0f, 40.0f, 60.0f, 80.0f}) {
        EXPECT_FLOAT_EQ(Must(rs.PercentPosition()), expected);
        Must(rs.MoveNext());
    }
    struct Case {
        float set;
        int32_t row;
    };
    // The row is percent * count / 100, rounded half to even and held to the last row. 77 gives
    // 3.85, row 4; 10 gives 0.5, row 0; 30 gives 1.5, row 2; 50 gives 2.5, row 2; 100 gives 5,
    // held to 4.
    for (const Case c : {Case{77, 4}, Case{10, 0}, Case{30, 2}, Case{100, 4}, Case{50, 2}}) {
        SCOPED_TRACE(c.set);
        Must(rs.SetPercentPosition(c.set));
        EXPECT_EQ(rs.AbsolutePosition(), c.row);
    }
    // Reading back gives the percentage of the row landed on, 4 of 5, and not the 77 that was set.
    Must(rs.SetPercentPosition(77));
    EXPECT_FLOAT_EQ(Must(rs.PercentPosition()), 80.0f);
}

TEST_F(Rdb1000, AbsolutePositionsAndPlayPercentages) {
    auto rs = Must(m_db.OpenRecordset("RecordStream"));
    // Positions count from zero, so 999 is the last of the 1000 rows, and both 1000 and -1 are
    // refused rather than clamped.
    Must(rs.SetAbsolutePosition(999));
    EXPECT_EQ(Integer(rs.GetField("Time")), 1999);
    EXPECT_EQ(Number(rs.SetAbsolutePosition(1000)), 3001);
    EXPECT_EQ(Number(rs.SetAbsolutePosition(-1)), 3001);
    // SetPlayPercentage: position half-even(n / 65536 * (v + 1)), at most n - 1.
    struct Case {
        int slider;
        int32_t row;
    };
    for (const Case c : {Case{0, 0}, Case{32767, 500}, Case{65535, 999}}) {
        // Held as a double so that n / 65536.0 keeps its fraction.
        const double n = rs.RecordCount();
        // nearbyint rounds half to even in the default rounding mode. Slider 32767 gives 1000 /
        // 65536 * 32768 = 500. Slider 65535 gives 1000, which SetAbsolutePosition would refuse
        // with 3001, hence the cap at 999.
        const auto position = std::min<int64_t>(
            int64_t(std::nearbyint(n / 65536.0 * (c.slider + 1))), int64_t(n) - 1);
        Must(rs.SetAbsolutePosition(int32_t(position)));
        EXPECT_EQ(rs.AbsolutePosition(), c.row) << c.slider;
    }
}

TEST_F(Rdb1000, BookmarksStayWithTheirRows) {
    auto rs = Must(m_db.OpenRecordset("select * from RecordStream"));
    Must(rs.SetAbsolutePosition(7));
    const auto mark = Must(rs.GetBookmark());
    // Moves on to position 507, so that the bookmark has to bring the recordset back to 1007.
    for (int i = 0; i < 500; ++i) {
        Must(rs.MoveNext());
    }
    Must(rs.SetBookmark(mark));
    EXPECT_EQ(Integer(rs.GetField("Time")), 1007);
    auto clone = Must(rs.Clone());
    EXPECT_EQ(Number(clone.GetField("Time")), 3021) << "a clone starts without a current row";
    // A bookmark taken from the source recordset is valid in its clone, which is how the clone
    // gets its first current row here.
    Must(clone.SetBookmark(mark));
    EXPECT_EQ(Integer(clone.GetField("Time")), 1007);
    EXPECT_EQ(clone.RecordCount(), 1000);
    // Deleted elsewhere: the bookmark still lands, the row reads as deleted.
    EXPECT_EQ(Must(m_db.Execute("DELETE FROM RecordStream WHERE Time = 1007")), 1);
    // The delete went through the database, not through rs, so rs still holds the row's place.
    // Landing there succeeds, and the loss shows only when the row is read or edited.
    Must(rs.SetBookmark(mark));
    EXPECT_EQ(Number(rs.GetField("Time")), 3167);
    EXPECT_EQ(Number(rs.Edit()), 3167);
    auto titles = Must(m_db.OpenRecordset("Camera Titles"));
    // A key that no recordset handed out is refused by SetBookmark itself, unlike the deleted row
    // above.
    EXPECT_EQ(Number(titles.SetBookmark(dao::Bookmark{123456})), 3159);
}

TEST(DaoOrder, InsertionOrderThroughDeletesTiesAndTop) {
    ScopedTempDir folder;
    auto db = Must(dao::OpenDatabase(CopyFixture(folder, "alarm-groups", "a.mdb")));
    // Leaves gaps at 2 and 3, so the expected orders below also show that a later insert does not
    // fill them.
    EXPECT_EQ(Must(db.Execute("DELETE FROM AlarmInfo WHERE Index IN (2, 3)")), 2);
    auto add = Must(db.OpenRecordset("AlarmInfo"));
    // AddNew opens the new row, SetField fills it and Update stores it; LastModified then names
    // the stored row.
    Must(add.AddNew());
    Must(add.SetField("AlarmGroup", Value::Long(7)));
    Must(add.Update());
    EXPECT_EQ(add.LastModified()->key, 21) << "after the fixture's counter of 20";
    // Collects the Index values in the order the query yields them. It relies on a recordset
    // opening on its first row, so there is no MoveFirst, and an empty result gives an empty list.
    auto order = [&](const char* sql) {
        std::vector<int64_t> keys;
        auto rs = Must(db.OpenRecordset(sql));
        for (; !rs.IsEOF(); Must(rs.MoveNext())) {
            keys.push_back(Integer(rs.GetField("Index")));
        }
        return keys;
    };
    EXPECT_EQ(order("SELECT * FROM AlarmInfo"), (std::vector<int64_t>{1, 4, 5, 6, 7, 8, 21}));
    // Rows 4 and 5 have a lower group than row 1 and come first, though inserted later. Rows 6, 7,
    // 8 and 21 share group 7 and keep their order of insertion.
    EXPECT_EQ(order("SELECT * FROM AlarmInfo ORDER BY AlarmGroup"),
              (std::vector<int64_t>{4, 5, 1, 6, 7, 8, 21}))
        << "ties in insertion order";
    // DESC reverses the groups but not the ties: a plain reversal of the ascending list would have
    // given 21.
    EXPECT_EQ(order("SELECT TOP 1 * From AlarmInfo ORDER BY AlarmGroup DESC"),
              (std::vector<int64_t>{6}))
        << "the first inserted of the tied maximum";
}

TEST(DaoOrder, AutonumbersAreNeverReused) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "alarm-groups", "a.mdb");
    // Adds one row with only Log set and returns the key it was given. The recordset is local, so
    // it is gone before the caller deletes, reopens or rolls back.
    auto addOne = [](dao::Database& db) {
        auto rs = Must(db.OpenRecordset("AlarmLog"));
        Must(rs.AddNew());
        Must(rs.SetField("Log", Value::Text("x")));
        Must(rs.Update());
        return rs.LastModified()->key;
    };
    {
        auto db = Must(dao::OpenDatabase(file));
        EXPECT_EQ(addOne(db), 4);
        // DateTime was left null by addOne, which is how this picks out the added row; the count
        // of 1 confirms that no fixture row matches.
        EXPECT_EQ(
            Must(db.Execute("DELETE FROM AlarmLog WHERE Log IS NOT NULL AND DateTime IS NULL")), 1);
        EXPECT_EQ(addOne(db), 5) << "after deleting the last row";
    }
    auto db = Must(dao::OpenDatabase(file));
    EXPECT_EQ(addOne(db), 6) << "after reopening";
    {
        // The insert takes 7 and is then undone, yet the next key is 8: the counter must not go
        // back with the transaction.
        auto transaction = Must(db.BeginTrans());
        EXPECT_EQ(addOne(db), 7);
        EXPECT_TRUE(transaction.Rollback().ok());
    }
    EXPECT_EQ(addOne(db), 8) << "after a rolled-back insert";
}

TEST(DaoOrder, StarIsTheTablesFieldsWithoutTheHiddenKey) {
    ScopedTempDir folder;
    auto db = Must(dao::OpenDatabase(CopyFixture(folder, "rdb-3rows", "x.rdb")));
    auto rs = Must(db.OpenRecordset("select * from RecordStream"));
    std::vector<std::string> names;
    for (const auto& field : rs.Fields()) {
        names.push_back(field.name);
    }
    // The order counts as well as the names, since the vectors are compared element by element.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Time", "Flags", "Camera Number", "Camera Titles Index",
                                        "Serial Text", "Image Data"}));
    // The hidden key cannot be reached by name either: it fails with the same number as ID, a
    // field the table lacks.
    EXPECT_EQ(Number(rs.GetField("_dao_row")), 3265);
    EXPECT_EQ(Number(rs.GetField("ID")), 3265) << "the search's probe for ID";
}

TEST(DaoFind, FindWithinTheKeyset) {
    ScopedTempDir folder;
    auto db = Must(dao::OpenDatabase(CopyFixture(folder, "alarm-groups", "a.mdb")));
    auto rs = Must(db.OpenRecordset("SELECT * FROM AlarmInfo"));
    // The extra blanks in the criterion do not matter. Index 5 is the fifth row, hence position 4.
    Must(rs.FindFirst("Index =  5"));
    EXPECT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.AbsolutePosition(), 4);
    const Value group = Value::Long(7);
    // The search starts after the current row, so repeating the same call goes on from 6 to 7
    // instead of finding 6 again.
    Must(rs.FindNext("AlarmGroup = ?", {&group, 1}));
    EXPECT_EQ(Integer(rs.GetField("Index")), 6);
    Must(rs.FindNext("AlarmGroup = ?", {&group, 1}));
    EXPECT_EQ(Integer(rs.GetField("Index")), 7);
    // Searches back from row 7 and passes 6, 5 and 4, which belong to other groups.
    Must(rs.FindPrevious("AlarmGroup = 5"));
    EXPECT_EQ(Integer(rs.GetField("Index")), 3);
    // Finding nothing is not an error: the call succeeds and NoMatch tells, so callers must check
    // it before they read.
    Must(rs.FindFirst("Index = 99"));
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_EQ(Number(rs.GetField("Index")), 3021) << "no current record after a failed find";
    // Opening by table name gives a recordset that refuses Find, while the dynaset from a SELECT
    // refuses SetIndex and Seek with the same number.
    auto table = Must(db.OpenRecordset("AlarmInfo"));
    EXPECT_EQ(Number(table.FindFirst("Index = 1")), 3251);
}

TEST(DaoSeek, SeekOnTheTitleIndex) {
    ScopedTempDir folder;
    auto db = Must(dao::OpenDatabase(CopyFixture(folder, "rdb-3rows", "x.rdb")));
    auto titles = Must(db.OpenRecordset("Camera Titles"));
    const Value two = Value::Long(2), nine = Value::Long(9);
    // Seek needs a current index, so it fails until SetIndex has named one that exists.
    EXPECT_EQ(Number(titles.Seek("=", {&two, 1})), 3019);
    EXPECT_EQ(Number(titles.SetIndex("Nope")), 3015);
    Must(titles.SetIndex("CTIndex"));
    Must(titles.Seek("=", {&two, 1}));
    EXPECT_FALSE(titles.NoMatch());
    // The two bytes show that Seek landed on the row with Index 2, as NoMatch alone would not.
    EXPECT_EQ(Must(titles.ReadWhole("Camera Title Data")).BytesRef(),
              (std::vector<uint8_t>{0x43, 0x42}));
    // A missing key is reported as Find reports it: success, with NoMatch set.
    Must(titles.Seek("=", {&nine, 1}));
    EXPECT_TRUE(titles.NoMatch());
    auto dynaset = Must(db.OpenRecordset("SELECT * FROM [Camera Titles]"));
    EXPECT_EQ(Number(dynaset.SetIndex("CTIndex")), 3251);
    EXPECT_EQ(Number(dynaset.Seek("=", {&two, 1})), 3251);
}

} // namespace

namespace {

// Walks without a keyset: the first row of each group, and a query's rows as they are read,
// converted as a recordset converts them.
TEST(DaoWalks, FirstRowsOfEachValueAndRowsAsRead) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "alarm-log", "w.mdb");
    {
        auto db = Must(dao::OpenDatabase(file, {.readOnly = true}));
        // Groups 5 (rows 1-3), 3 (rows 4-5) and 7 (rows 6-7), by value.
        const auto firsts = Must(db.FirstRowOfEachValue("AlarmInfo", "AlarmGroup"));
        std::vector<std::pair<int64_t, int64_t>> pairs;
        for (const dao::FirstRow& first : firsts) {
            pairs.emplace_back(first.value, first.row.key);
        }
        // Pairs of value and row key, sorted by value: group 3 comes first although its first row
        // is 4.
        EXPECT_EQ(pairs, (std::vector<std::pair<int64_t, int64_t>>{{3, 4}, {5, 1}, {7, 6}}));
        EXPECT_EQ(Number(db.FirstRowOfEachValue("AlarmInfo", "Nope")), 3265);
        EXPECT_EQ(Number(db.FirstRowOfEachValue("Nope", "AlarmGroup")), 3078);
        // The field exists but holds text, so it fails with a different number from an unknown
        // field.
        EXPECT_EQ(Number(db.FirstRowOfEachValue("AlarmInfo", "CameraTitle")), 13);

        // The rows of group 5 in key order, their fields typed; a false from the visit stops.
        const Value five = Value::Long(5);
        std::vector<std::string> seen;
        Must(db.ForEachRow(
            "SELECT AlarmInfo.Index, AlarmType, CameraTitle, TimeDate From "
            "AlarmInfo WHERE (AlarmGroup = ?)",
            {&five, 1}, [&](const dao::RowValues& row) {
                // Field names match whatever their case, here alarmtype for AlarmType.
                seen.push_back(std::to_string(Must(row.GetField("Index")).AsLong().value()) + ":" +
                               std::to_string(Must(row.GetField("alarmtype")).AsByte().value()) +
                               ":" + Must(row.GetField("CameraTitle")).AsText().value() + ":" +
                               std::to_string(Must(row.GetField("TimeDate")).AsUnsigned().value()));
                // Only the fields of the select list can be read from a row.
                EXPECT_EQ(Number(row.GetField("PhoneIP")), 3265);
                // The first visit leaves one entry and goes on; the second leaves two and returns
                // false, so row 3 of the group is not visited. Stopping early still counts as
                // success.
                return seen.size() < 2;
            }));
        EXPECT_EQ(seen, (std::vector<std::string>{"1:1:Gate:1000", "2:0:Gate:1001"}));
        EXPECT_EQ(Number(db.ForEachRow("SELECT Image FROM AlarmData", {},
                                       [](const dao::RowValues&) { return true; })),
                  13);
        // A query the subset refuses fails as a recordset's does.
        EXPECT_EQ(Number(db.ForEachRow("SELECT Nope FROM AlarmData", {},
                                       [](const dao::RowValues&) { return true; })),
                  Number(db.OpenRecordset("SELECT Nope FROM AlarmData")));
        // Closed explicitly so that a failure to close is noticed before the sqlite3 tool writes
        // to the same file.
        Must(db.Close());
    }
    // A value stored as text where a number belongs fails the walk, as it fails a read.
    ASSERT_EQ(Sqlite3(file,
                      "UPDATE AlarmInfo SET AlarmGroup = 'x', UserFlags = 'y' WHERE \"Index\" = 7",
                      true),
              "");
    auto db = Must(dao::OpenDatabase(file, {.readOnly = true}));
    // One unreadable group value fails the whole call, since the walk itself has to convert it.
    EXPECT_EQ(Number(db.FirstRowOfEachValue("AlarmInfo", "AlarmGroup")), 3421);
    int flagsFailed = 0;
    // Here the conversion is left to GetField, so the walk succeeds and the bad value in row 7
    // fails only its own read. The count of 1 shows that the other rows still read.
    Must(db.ForEachRow("SELECT UserFlags FROM AlarmInfo", {}, [&](const dao::RowValues& row) {
        flagsFailed += Number(row.GetField("UserFlags")) == 3421 ? 1 : 0;
        return true;
    }));
    EXPECT_EQ(flagsFailed, 1);
}

} // namespace
