// Values: ranges, sizes, Null, text encoding, long binaries.
#include "DaoTestSupport.h"

using namespace daotest;
using dao::FieldDef;
using dao::Type;
using dao::Value;

namespace {

// Every test gets its own database with one empty table T, so row counts and row positions start
// from nothing. U differs from L only in the last flag of its FieldDef: U accepts 0 to 4294967295
// and refuses -1, where L is signed. Free has no size, so no length limit applies to it as one
// does to T20.
class DaoValues : public ::testing::Test {
protected:
    void SetUp() override {
        m_db = Must(dao::CreateDatabase(m_folder / "v.mdb"));
        Must(m_db.AppendTableDef({"T",
                                  {FieldDef{"B", Type::Byte}, FieldDef{"L", Type::Long},
                                   FieldDef{"U", Type::Long, 0, 0, false, false, true},
                                   FieldDef{"T20", Type::Text, 20}, FieldDef{"Free", Type::Text},
                                   FieldDef{"Bin", Type::LongBinary}, FieldDef{"D", Type::Date}},
                                  {}}));
    }
    // Adds one row with `field` set to `value`; the Update's error number (0 when stored).
    int32_t AddOne(const char* field, Value value) {
        auto rs = Must(m_db.OpenRecordset("T"));
        Must(rs.AddNew());
        auto set = rs.SetField(field, std::move(value));
        // The number returned can come from SetField as well as from Update. After a refusal by
        // SetField the pending row is cancelled, so nothing is written and the caller sees only
        // the first failure.
        if (!set.ok()) {
            rs.CancelUpdate();
            return set.error().number;
        }
        return Number(rs.Update());
    }
    // Counts through a newly opened recordset, so the answer does not depend on one that was open
    // while rows were added.
    int32_t Rows() { return Must(m_db.OpenRecordset("T")).RecordCount(); }

    // Declared before m_db so that it is destroyed after it: the database object goes first, then
    // the folder that holds its file.
    ScopedTempDir m_folder;
    dao::Database m_db;
};

struct RangeCase {
    const char* name;
    const char* field;
    Value value;
    // The error AddOne must return; 0 means the value is stored and has to read back equal.
    int32_t number;
};

class Ranges : public DaoValues, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(Ranges, OutOfRangeStoresNothing) {
    const RangeCase& c = GetParam();
    EXPECT_EQ(AddOne(c.field, c.value), c.number);
    // The count is exact because gtest builds a new fixture for each parameter: a refused value
    // leaves T with 0 rows, an accepted one with 1.
    EXPECT_EQ(Rows(), c.number == 0 ? 1 : 0);
    if (c.number == 0) {
        auto rs = Must(m_db.OpenRecordset("T"));
        EXPECT_EQ(Must(rs.GetField(c.field)).Integer(), c.value.Integer());
    }
}

// Most limits are tested from both sides, such as 255 stored and 256 refused for a byte, or 20
// characters stored and 21 refused. Numbers out of range give 6, text that is too long gives 3163,
// and a value of the wrong kind gives 3421. The lambda supplies the test names, which gtest
// restricts to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Values, Ranges,
    ::testing::Values(RangeCase{"Byte256", "B", Value::Long(256), 6},
                      RangeCase{"Byte255", "B", Value::Long(255), 0},
                      RangeCase{"LongPast2To31", "L", Value::Long(2147483648LL), 6},
                      RangeCase{"LongMax", "L", Value::Long(2147483647LL), 0},
                      RangeCase{"LongNegative", "L", Value::Long(-2147483648LL), 0},
                      RangeCase{"UnsignedPast2To32", "U", Value::Long(4294967296LL), 6},
                      RangeCase{"UnsignedNegative", "U", Value::Long(-1), 6},
                      RangeCase{"UnsignedMax", "U", Value::Long(4294967295LL), 0},
                      RangeCase{"TextOf21In20", "T20", Value::Text(std::string(21, 'a')), 3163},
                      RangeCase{"TextOf20", "T20", Value::Text(std::string(20, 'a')), 0},
                      RangeCase{"NumberAsTextInByte", "B", Value::Text("x"), 3421}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DaoValues, UnsignedTimesPast2To31OrderAndCompare) {
    ASSERT_EQ(AddOne("U", Value::Long(2147483648LL)), 0);
    ASSERT_EQ(AddOne("U", Value::Long(5)), 0);
    // 2147483648 taken as a signed 32-bit number would be -2147483648 and fall below this bound.
    // Finding exactly one row shows that the comparison is unsigned and that the row with 5 is
    // left out.
    const Value from = Value::Long(2147483647LL);
    auto rs = Must(m_db.OpenRecordset("SELECT * FROM T WHERE U >= ?", dao::RecordsetType::Dynaset,
                                      {&from, 1}));
    ASSERT_EQ(rs.RecordCount(), 1);
    const auto value = Must(rs.GetField("U"));
    // The stored value is one past the largest signed long, so AsLong reports an overflow while
    // AsUnsigned returns it.
    EXPECT_EQ(Number(value.AsLong()), 6);
    EXPECT_EQ(value.AsUnsigned().value(), 2147483648u);
}

TEST_F(DaoValues, TextIsCp1252OutsideAndUtf8Inside) {
    // 0xE9 is one byte in code page 1252 and the two bytes C3 A9 in UTF-8. The size of T20 must
    // therefore count characters: counted in bytes, 40 would not fit in 20.
    const std::string accents(20, '\xE9');
    ASSERT_EQ(AddOne("T20", Value::Text(accents)), 0) << "twenty characters, forty bytes in UTF-8";
    std::string utf8;
    for (int i = 0; i < 20; ++i) {
        utf8 += "\xC3\xA9";
    }
    // Queries the file without the layer's conversion, so the stored bytes themselves are
    // compared; the newline ends the output row.
    EXPECT_EQ(Sqlite3(m_db.Name(), "SELECT T20 FROM T"), utf8 + "\n");
    auto rs = Must(m_db.OpenRecordset("T"));
    EXPECT_EQ(Must(Must(rs.GetField("T20")).AsText()), accents);
}

TEST_F(DaoValues, SizelessTextIsUnboundedAndEmptyIsNotNull) {
    ASSERT_EQ(AddOne("Free", Value::Text(std::string(256, 'c'))), 0);
    std::string vehicle = "V12";
    // The zeros are appended separately because a string built from a plain literal ends at its
    // first NUL. The value is 15 bytes long.
    vehicle += std::string(12, '\0');
    ASSERT_EQ(AddOne("Free", Value::Text(vehicle)), 0);
    ASSERT_EQ(AddOne("Free", Value::Text("")), 0);
    // This fourth row leaves Free unset, which makes it the Null to set against the empty string
    // in the third.
    ASSERT_EQ(AddOne("L", Value::Long(1)), 0);
    const auto name = m_db.Name();
    // Closing first lets the exclusive open succeed, and the reads below then come from the file
    // and not from the object that wrote it.
    Must(m_db.Close());
    auto db = Must(dao::OpenDatabase(name, {.exclusive = true, .readOnly = true}));
    auto rs = Must(db.OpenRecordset("T"));
    EXPECT_EQ(Must(Must(rs.GetField("Free")).AsText()).size(), 256u);
    Must(rs.MoveNext());
    EXPECT_EQ(Must(Must(rs.GetField("Free")).AsText()), vehicle) << "NULs kept";
    Must(rs.MoveNext());
    EXPECT_EQ(Must(rs.GetField("Free")).type(), Type::Text);
    Must(rs.MoveNext());
    EXPECT_TRUE(Must(rs.GetField("Free")).IsNull());
    EXPECT_EQ(Number(Must(rs.GetField("Free")).AsText()), 94);
    EXPECT_EQ(Number(Must(rs.GetField("B")).AsByte()), 94) << "a typed read of Null";
}

TEST_F(DaoValues, ChunksAndWholeValues) {
    auto rs = Must(m_db.OpenRecordset("T"));
    Must(rs.AddNew());
    // An empty chunk still counts as a value: this row must read back as zero bytes, unlike the
    // third row, where Bin is never touched.
    Must(rs.AppendChunk("Bin", {}));
    Must(rs.Update());
    Must(rs.AddNew());
    const std::vector<uint8_t> a{1, 2}, b{3};
    Must(rs.AppendChunk("Bin", a));
    // Chunks join in call order within one pending row, so 1, 2 and then 3 read back as a single
    // value.
    Must(rs.AppendChunk("Bin", b));
    Must(rs.Update());
    Must(rs.AddNew());
    Must(rs.SetField("L", Value::Long(1)));
    Must(rs.Update());
    auto read = Must(m_db.OpenRecordset("T"));
    auto empty = Must(read.GetChunk("Bin", 0, 200000));
    EXPECT_EQ(empty.type(), Type::LongBinary) << "zero length, not Null";
    EXPECT_TRUE(empty.BytesRef().empty());
    Must(read.MoveNext());
    EXPECT_EQ(Must(read.ReadWhole("Bin")).BytesRef(), (std::vector<uint8_t>{1, 2, 3}));
    // Offset 1 with a count of 5 passes the end of the three bytes; the two that remain come back
    // without an error.
    EXPECT_EQ(Must(read.GetChunk("Bin", 1, 5)).BytesRef(), (std::vector<uint8_t>{2, 3}));
    Must(read.MoveNext());
    EXPECT_TRUE(Must(read.GetChunk("Bin", 0, 200000)).IsNull());
    EXPECT_TRUE(Must(read.ReadWhole("Bin")).IsNull());
}

TEST(DaoLongBinaries, ReadWholeUpToTheCapAndPastIt) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rdb-3rows", "x.rdb");
    // The added value is 5242880 bytes. Its row sorts last, after the three of the fixture, which
    // is why MoveLast finds it.
    Sqlite3(
        file,
        "INSERT INTO RecordStream(Time, \"Image Data\") VALUES (400, zeroblob(5 * 1024 * 1024))",
        true);
    auto db = Must(dao::OpenDatabase(file, {.exclusive = true, .readOnly = true}));
    auto rs = Must(db.OpenRecordset("RecordStream"));
    Must(rs.MoveNext());
    // A chunk stops at the requested 200000 bytes, although the field holds 250000.
    EXPECT_EQ(Must(rs.GetChunk("Image Data", 0, 200000)).BytesRef().size(), 200000u);
    EXPECT_EQ(Must(rs.FieldSize("Image Data")), 250000);
    EXPECT_EQ(Must(rs.ReadWhole("Image Data")).BytesRef().size(), 250000u);
    Must(rs.MoveLast());
    EXPECT_EQ(Number(rs.ReadWhole("Image Data")), 3049) << "over the cap: a damaged row";
    EXPECT_EQ(Integer(rs.GetField("Time")), 400) << "the row's other fields still read";
    Must(rs.MovePrevious());
    EXPECT_TRUE(Must(rs.ReadWhole("Image Data")).IsNull());
}

TEST(DaoLongBinaries, SerialTextKeepsItsBytes) {
    ScopedTempDir folder;
    auto db = Must(dao::OpenDatabase(CopyFixture(folder, "rdb-3rows", "x.rdb")));
    auto rs = Must(db.OpenRecordset("RecordStream"));
    EXPECT_TRUE(Must(rs.ReadWhole("Serial Text")).IsNull());
    Must(rs.MoveNext());
    // A single zero byte is a value of length one, neither Null nor an empty string; the first row
    // holds the Null.
    EXPECT_EQ(Must(rs.ReadWhole("Serial Text")).BytesRef(), (std::vector<uint8_t>{0}));
    Must(rs.MoveNext());
    EXPECT_EQ(Must(rs.ReadWhole("Serial Text")).BytesRef(),
              (std::vector<uint8_t>{'V', 0, 'O', 0, 'I', 0, 'D', 0}));
}

TEST(DaoValuesInFiles, AutoFieldsAndWrongStorageClasses) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "alarm-groups", "a.mdb");
    // SQLite lets a column hold text whatever its declared type, so this plants a value that the
    // layer must refuse when it is read as a number.
    Sqlite3(file, "UPDATE AlarmInfo SET CameraNumber = 'abc' WHERE \"Index\" = 2", true);
    auto db = Must(dao::OpenDatabase(file));
    auto rs = Must(db.OpenRecordset("AlarmInfo"));
    Must(rs.AddNew());
    // Index is numbered by the database, so setting it is refused even on a new row.
    EXPECT_EQ(Number(rs.SetField("Index", Value::Long(50))), 3164);
    rs.CancelUpdate();
    // With the pending row cancelled, reads come from the first existing row again.
    EXPECT_EQ(Integer(rs.GetField("CameraNumber")), 0);
    Must(rs.MoveNext());
    EXPECT_EQ(Number(rs.GetField("CameraNumber")), 3421) << "a hand-edited row";
    EXPECT_EQ(Text(rs.GetField("CameraTitle")), "Gate") << "its other fields read";
    Must(rs.MoveNext());
    EXPECT_EQ(Integer(rs.GetField("CameraNumber")), 0);
}

} // namespace
