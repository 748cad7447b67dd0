// The query texts of the classes, verbatim and with bound values, against hand-written fixtures;
// and what the dialect refuses.
#include "DaoTestSupport.h"

using namespace daotest;
using dao::Value;

namespace {

// Two parameterised suites and one plain test run SQL text through the dialect. A query case names
// a fixture, a text and the row keys expected back; the suite opens a fresh read-only copy, binds
// the parameters and walks the rows. A refused case gives a text and the error number it must end
// in, on a copy opened for writing whose hash is taken before and after. The last test covers
// statements that change rows, which go through Execute instead of OpenRecordset.
struct QueryCase {
    const char* name;
    const char* fixture;
    const char* sql;
    // Bound as Long in the order of the question marks in the text; empty when the text carries
    // its own literals.
    std::vector<int64_t> params;
    std::vector<int64_t> keys; // the rows' keys in the recordset's order
};

class Queries : public ::testing::TestWithParam<QueryCase> {};

TEST_P(Queries, GiveTheRowsInOrder) {
    const QueryCase& c = GetParam();
    ScopedTempDir folder;
    auto db = Must(dao::OpenDatabase(CopyFixture(folder, c.fixture, "f.db"),
                                     {.exclusive = true, .readOnly = true}));
    std::vector<Value> params;
    for (const int64_t p : c.params) {
        params.push_back(Value::Long(p));
    }
    auto rs = Must(db.OpenRecordset(c.sql, dao::RecordsetType::Default, params));
    std::vector<int64_t> keys;
    for (; !rs.IsEOF(); Must(rs.MoveNext())) {
        // The key comes from the bookmark and not from a field, so a text that leaves the key out
        // can be checked too: ImagesOfOneAlarm selects only AlarmInfoIndex, which is 1 in both
        // rows, yet expects keys 1 and 2.
        keys.push_back(Must(rs.GetBookmark()).key);
    }
    EXPECT_EQ(keys, c.keys);
    // The recordset's own count must agree with the list, and be 0 for a query that matches
    // nothing.
    EXPECT_EQ(rs.RecordCount(), int32_t(c.keys.size()));
}

// One list for the verbatim and the bound form of the same query, so the two must agree row for
// row. The cases below put key 1 at time 1000 and keys 101 to 103 at times 1100 to 1102.
const std::vector<int64_t> kCameras0And3{116, 129, 132, 145, 148, 161, 164, 177, 180, 193, 196};

// Keys 6, 7 and 8 share group 7, the highest, so TOP 1 must pick one row of a tie, and it picks
// the lowest key. Index is a keyword in SQLite, but the texts use it unquoted as a column name.
// Images of alarm 2 come back as 4, 5, 3, which only a sort by ImageNumber can give. In
// NegativeAndNot the condition turns into Time <= -1 or Time = 1000, which leaves key 1.
INSTANTIATE_TEST_SUITE_P(
    Dialect, Queries,
    ::testing::Values(
        QueryCase{"TopOneOfTiedMaximum",
                  "alarm-groups",
                  "SELECT TOP 1 * From AlarmInfo ORDER BY AlarmGroup DESC",
                  {},
                  {6}},
        QueryCase{"GroupVerbatim",
                  "alarm-groups",
                  "Select * from AlarmInfo Where (AlarmGroup = 5)",
                  {},
                  {1, 2, 3}},
        QueryCase{"GroupBound",
                  "alarm-groups",
                  "Select * from AlarmInfo Where (AlarmGroup = ?)",
                  {5},
                  {1, 2, 3}},
        QueryCase{
            "UnquotedIndex", "alarm-groups", "Select * from AlarmInfo Where (Index = 4)", {}, {4}},
        QueryCase{"UnitStatusByIndex",
                  "alarm-groups",
                  "Select * from UnitStatus Where (Index = 2)",
                  {},
                  {2}},
        QueryCase{"InListOrderedByGroup",
                  "alarm-groups",
                  "SELECT * From AlarmInfo WHERE Index IN ( 5, 2) ORDER BY AlarmGroup, Index",
                  {},
                  {5, 2}},
        QueryCase{"InListBound",
                  "alarm-groups",
                  "SELECT * From AlarmInfo WHERE Index IN (?, ?) ORDER BY AlarmGroup, Index",
                  {5, 2},
                  {5, 2}},
        QueryCase{"ImagesByNumberNoBlankBeforeParenthesis",
                  "alarm-groups",
                  "Select * from AlarmData Where(AlarmInfoIndex = 2) ORDER BY ImageNumber",
                  {},
                  {4, 5, 3}},
        QueryCase{"LogInInsertionOrder", "alarm-groups", "SELECT * From AlarmLog", {}, {1, 2, 3}},
        QueryCase{"AllAlarmInfo",
                  "alarm-groups",
                  "SELECT * FROM AlarmInfo",
                  {},
                  {1, 2, 3, 4, 5, 6, 7, 8}},
        QueryCase{"QualifiedColumns",
                  "alarm-groups",
                  "SELECT AlarmInfo.Index, AlarmType From AlarmInfo WHERE (AlarmGroup = 7) ORDER "
                  "BY AlarmGroup, AlarmInfo.Index",
                  {},
                  {6, 7, 8}},
        QueryCase{"QualifiedUnitStatusIndex",
                  "alarm-groups",
                  "SELECT AlarmInfo.Index, UnitStatusIndex From AlarmInfo WHERE (AlarmGroup = 3) "
                  "ORDER BY AlarmGroup, AlarmInfo.Index",
                  {},
                  {4, 5}},
        QueryCase{"SharedUnitStatus",
                  "alarm-groups",
                  "SELECT AlarmInfo.Index From AlarmInfo WHERE (UnitStatusIndex = 1) AND "
                  "(AlarmInfo.Index <> 1)",
                  {},
                  {4}},
        QueryCase{"UnitStatusNamingNothing",
                  "alarm-groups",
                  "SELECT UnitStatus.Index From UnitStatus WHERE (Index = 99)",
                  {},
                  {}},
        QueryCase{"ImagesOfOneAlarm",
                  "alarm-groups",
                  "SELECT AlarmInfoIndex From AlarmData WHERE (AlarmInfoIndex = 1)",
                  {},
                  {1, 2}},
        QueryCase{"TableName", "alarm-groups", "AlarmLog", {}, {1, 2, 3}},
        QueryCase{"CamerasAndTimesVerbatim",
                  "rdb-1000",
                  "Select * from RecordStream where ( [Camera Number] = 0 or [Camera Number] = 3 "
                  ") and ( Time >= 1100 and time<=1200)",
                  {},
                  kCameras0And3},
        QueryCase{"CamerasAndTimesBound",
                  "rdb-1000",
                  "Select * from RecordStream where ( [Camera Number] = ? or [Camera Number] = ? ) "
                  "and ( Time >= ? and time<=?)",
                  {0, 3, 1100, 1200},
                  kCameras0And3},
        QueryCase{"TimesOnly",
                  "rdb-1000",
                  "Select * from RecordStream where (Time >= 1100 and time<=1102)",
                  {},
                  {101, 102, 103}},
        QueryCase{"TimeFromNoBlanks",
                  "rdb-1000",
                  "SELECT * FROM Recordstream where Time >=1998",
                  {},
                  {999, 1000}},
        QueryCase{"NegativeAndNot",
                  "rdb-1000",
                  "select * from RecordStream where not (Time > -1 and Time <> 1000)",
                  {},
                  {1}},
        QueryCase{"IsNull",
                  "rdb-3rows",
                  "select * from RecordStream where [Image Data] IS NULL",
                  {},
                  {3}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    const char* sql;
    // The number OpenRecordset must fail with; the message is only printed when the number
    // differs.
    int32_t number;
};

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, NeverReachesSqlite) {
    const RefusedCase& c = GetParam();
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "alarm-groups", "a.mdb");
    const std::string before = Sha256(file);
    {
        // Opened for writing on purpose: on a read-only copy a DELETE that slipped through could
        // not change the file, and the hash would prove nothing.
        auto db = Must(dao::OpenDatabase(file));
        auto rs = db.OpenRecordset(c.sql);
        ASSERT_FALSE(rs.ok());
        EXPECT_EQ(rs.error().number, c.number) << rs.error().message;
    }
    // Taken after the block, so that whatever closing the database writes would show up as well.
    EXPECT_EQ(Sha256(file), before);
}

// Text outside the dialect gives 3075, an unknown table 3078 and an unknown field 3061, DAO's "too
// few parameters", since Jet takes a name it cannot resolve for a parameter. SecondStatement must
// fail as a whole, not run its first half. The internal table _dao_properties is answered just
// like a table that does not exist.
INSTANTIATE_TEST_SUITE_P(
    Dialect, Refused,
    ::testing::Values(
        RefusedCase{"EmptyInList", "SELECT * From AlarmInfo WHERE Index IN ( ) ORDER BY Index",
                    3075},
        RefusedCase{"Like", "SELECT * FROM AlarmLog WHERE Log LIKE 'a*'", 3075},
        RefusedCase{"DateLiteral", "SELECT * FROM AlarmInfo WHERE LocalTime = #1/1/2000#", 3075},
        RefusedCase{"Function", "SELECT * FROM AlarmInfo WHERE IIf(Index = 1, 1, 0) = 1", 3075},
        RefusedCase{"Concatenation", "SELECT * FROM AlarmLog WHERE Log = 'a' & 'b'", 3075},
        RefusedCase{"Join", "SELECT * FROM AlarmInfo, AlarmLog", 3075},
        RefusedCase{"SecondStatement", "SELECT * FROM AlarmLog; DELETE FROM AlarmLog", 3075},
        RefusedCase{"DeleteAsRecordset", "DELETE FROM AlarmLog", 3075},
        RefusedCase{"Distinct", "SELECT DISTINCT AlarmGroup FROM AlarmInfo", 3075},
        RefusedCase{"Subquery", "SELECT * FROM AlarmInfo WHERE (SELECT 1) = 1", 3075},
        RefusedCase{"FieldOfAnotherTable", "SELECT AlarmLog.Log FROM AlarmInfo", 3075},
        RefusedCase{"UnknownTable", "SELECT * FROM Nothing", 3078},
        RefusedCase{"UnknownBareTable", "Nothing", 3078},
        RefusedCase{"UnknownField", "SELECT * FROM AlarmInfo WHERE Nope = 1", 3061},
        RefusedCase{"HiddenObjects", "SELECT * FROM _dao_properties", 3078}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DaoDialect, ExecuteTakesOnlyDeleteAndUpdate) {
    ScopedTempDir folder;
    auto db = Must(dao::OpenDatabase(CopyFixture(folder, "alarm-groups", "a.mdb")));
    // A named variable, because the parameter list below is a pointer to it and a count of 1.
    const Value group = Value::Long(5);
    // Execute returns the number of rows changed: keys 1 to 3 are group 5 here, and keys 6 to 8
    // are group 7 in the update that follows.
    EXPECT_EQ(Must(db.Execute("DELETE FROM AlarmInfo WHERE AlarmGroup = ?", {&group, 1})), 3);
    EXPECT_EQ(
        Must(db.Execute("UPDATE AlarmInfo SET UserFlags = 1, ImageCount = 0 WHERE AlarmGroup = 7")),
        3);
    EXPECT_EQ(Number(db.Execute("SELECT * FROM AlarmInfo")), 3075);
    // Index may stand in a WHERE but not be assigned. The query cases show its values to equal the
    // row keys, and this refusal has its own number, apart from the 3075 for text that cannot be
    // taken.
    EXPECT_EQ(Number(db.Execute("UPDATE AlarmInfo SET Index = 5")), 3164);
    EXPECT_EQ(Number(db.Execute("DELETE FROM AlarmInfo WHERE Index = ?")), 3001)
        << "a placeholder without its value";
}

} // namespace
