// Tables and properties as the classes create them, read back by the sqlite3 tool and by the
// layer.
#include "DaoTestSupport.h"

#include <ctime>

using namespace daotest;
using dao::FieldDef;
using dao::Type;

namespace {

// No field here is an autonumber, so the layer adds its hidden _dao_row key. The final true on
// Time is the unsigned32 mark, which the column type LONG cannot express and which is therefore
// stored in _dao_field_props.
dao::TableDef RecordStream() {
    return {"RecordStream",
            {FieldDef{"Time", Type::Long, 0, 0, false, false, true}, FieldDef{"Flags", Type::Byte},
             FieldDef{"Camera Number", Type::Long}, FieldDef{"Camera Titles Index", Type::Long},
             FieldDef{"Serial Text", Type::LongBinary}, FieldDef{"Image Data", Type::LongBinary}},
            {}};
}

// The autonumber Index itself becomes the integer primary key, so this table gets no hidden one.
dao::TableDef CameraTitles() {
    return {"Camera Titles",
            {FieldDef{"Index", Type::Long, 0, dao::dbAutoIncrField},
             FieldDef{"Camera Title Data", Type::LongBinary}},
            {dao::IndexDef{"CTIndex", {"Index"}}}};
}

TEST(DaoSchema, RecordingDatabaseAsWrittenReadsBackByTheTool) {
    ScopedTempDir folder;
    const auto file = folder / "x.rdb";
    {
        // The inner block closes the database before the tool opens the file.
        auto db = Must(dao::CreateDatabase(file));
        Must(db.AppendProperty("Version Number", Type::Text, dao::Value::Text("1.1")));
        Must(db.AppendProperty("Video Format", Type::Byte, dao::Value::Byte(0)));
        Must(db.AppendProperty("Time of Creation", Type::Date, dao::Value::Date(dao::Now())));
        Must(db.AppendTableDef(RecordStream()));
        Must(db.AppendTableDef(CameraTitles()));
    }
    const std::string schema =
        Sqlite3(file, ".schema RecordStream") + Sqlite3(file, ".schema \"Camera Titles\"");
    // Compared as exact text: a change in column types, quoting or the order of statements fails
    // here, because it changes the files that are written.
    EXPECT_EQ(
        schema,
        "CREATE TABLE IF NOT EXISTS \"RecordStream\"(\"Time\" LONG, \"Flags\" BYTE, \"Camera "
        "Number\" "
        "LONG, \"Camera Titles Index\" LONG, \"Serial Text\" LONGBINARY, \"Image Data\" "
        "LONGBINARY, \"_dao_row\" INTEGER PRIMARY KEY AUTOINCREMENT);\n"
        "CREATE INDEX \"_dao_keys_RecordStream\" ON \"RecordStream\"(\"_dao_row\");\n"
        "CREATE TABLE IF NOT EXISTS \"Camera Titles\"(\"Index\" INTEGER PRIMARY KEY AUTOINCREMENT, "
        "\"Camera Title Data\" LONGBINARY);\n"
        "CREATE INDEX \"CTIndex\" ON \"Camera Titles\"(\"Index\");\n");
    EXPECT_EQ(Sqlite3(file, "SELECT table_name, field_name, unsigned32 FROM _dao_field_props"),
              "RecordStream|Time|1\n");
    EXPECT_EQ(Sqlite3(file, "PRAGMA application_id; PRAGMA user_version; PRAGMA page_size; "
                            "PRAGMA journal_mode"),
              "1145130826\n1\n4096\ndelete\n");
    // The numbers are the types passed above: 10 for Text, 2 for Byte, 8 for Date. The byte is
    // stored as an integer and the date as text, and ordinal keeps the order of appending.
    EXPECT_EQ(
        Sqlite3(file, "SELECT name, type, typeof(value) FROM _dao_properties ORDER BY ordinal"),
        "Version Number|10|text\nVideo Format|2|integer\nTime of Creation|8|text\n");

    auto db = Must(dao::OpenDatabase(file, {.exclusive = true, .readOnly = true}));
    const auto tables = Must(db.TableDefs());
    // ASSERT rather than EXPECT, since the lines below index into the vector and must not run on a
    // shorter one.
    ASSERT_EQ(tables.size(), 2u) << "no _dao_ or sqlite_ table shows";
    EXPECT_EQ(tables[0].name, "RecordStream");
    ASSERT_EQ(tables[0].fields.size(), 6u) << "the hidden key does not show";
    EXPECT_TRUE(tables[0].fields[0].unsigned32);
    EXPECT_EQ(tables[0].fields[1].type, Type::Byte);
    EXPECT_EQ(tables[0].fields[5].type, Type::LongBinary);
    // The schema above has the index _dao_keys_RecordStream, but the layer keeps its own index out
    // of the list.
    EXPECT_TRUE(tables[0].indexes.empty());
    EXPECT_EQ(tables[1].fields[0].attributes, dao::dbAutoIncrField);
    ASSERT_EQ(tables[1].indexes.size(), 1u);
    EXPECT_EQ(tables[1].indexes[0].name, "CTIndex");

    // The inner Must unwraps the property and the outer one its conversion to a date.
    const auto created = Must(Must(db.Property("Time of Creation")).AsDate());
    // std::tm counts years from 1900 and months from 0.
    std::tm made{};
    made.tm_year = created.year - 1900;
    made.tm_mon = created.month - 1;
    made.tm_mday = created.day;
    made.tm_hour = created.hour;
    made.tm_min = created.minute;
    made.tm_sec = created.second;
    // Lets mktime work out whether daylight saving applies; a fixed 0 could put the time an hour
    // off in summer.
    made.tm_isdst = -1;
    // mktime reads the fields as local time, so this also requires that dao::Now gives local time.
    // Two seconds allow for the time the test takes.
    EXPECT_LE(std::abs(std::difftime(std::time(nullptr), std::mktime(&made))), 2.0);
}

TEST(DaoSchema, TableDefinitionsAreChecked) {
    ScopedTempDir folder;
    auto db = Must(dao::CreateDatabase(folder / "x.mdb"));
    Must(db.AppendTableDef(RecordStream()));
    EXPECT_EQ(Number(db.AppendTableDef(RecordStream())), 3367);
    // A and a count as the same name, because field names do not depend on case.
    EXPECT_EQ(Number(db.AppendTableDef(
                  {"Twice", {FieldDef{"A", Type::Long}, FieldDef{"a", Type::Byte}}, {}})),
              3191);
    EXPECT_EQ(Must(db.TableDefs()).size(), 1u) << "a refused table leaves nothing";
    Must(db.AppendTableDef({"Text", {FieldDef{"Name", Type::Text, 20}}, {}}));
    // The length 20 goes into the column type and text compares without case. With no autonumber
    // the table gets the hidden key, but no _dao_keys_ index as RecordStream has.
    EXPECT_EQ(Sqlite3(db.Name(), ".schema Text"), "CREATE TABLE IF NOT EXISTS \"Text\"(\"Name\" "
                                                  "TEXT(20) COLLATE NOCASE, \"_dao_row\" INTEGER "
                                                  "PRIMARY KEY AUTOINCREMENT);\n");
}

struct PropertyCase {
    const char* name;
    dao::Value value;
    // Number() of the expected result, so 0 stands for success.
    int32_t number;
    int64_t stored; // when number == 0
};

class SetVideoFormat : public ::testing::TestWithParam<PropertyCase> {};

TEST_P(SetVideoFormat, ConvertsTextToTheType) {
    const PropertyCase& c = GetParam();
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rdb-3rows", "x.rdb");
    auto db = Must(dao::OpenDatabase(file));
    // Kept as a result and not passed through Must, because some cases expect a failure.
    auto set = db.SetProperty("video format", c.value);
    EXPECT_EQ(Number(set), c.number);
    const auto value = Must(db.Property("Video Format"));
    EXPECT_EQ(value.type(), Type::Byte);
    // A refused value must leave the property as it was, which in this fixture is 0.
    EXPECT_EQ(value.Integer(), c.number == 0 ? c.stored : 0);
}

// Text is converted to the property's own type, Byte: 2.5 rounds half to even and gives 2, and 256
// is one above the largest byte and fails. The name of each case becomes part of the test name, so
// it must be unique and without blanks.
INSTANTIATE_TEST_SUITE_P(
    Properties, SetVideoFormat,
    ::testing::Values(PropertyCase{"TextOne", dao::Value::Text("1"), 0, 1},
                      PropertyCase{"TextWithBlanks", dao::Value::Text(" 0 "), 0, 0},
                      PropertyCase{"HalfRoundsToEven", dao::Value::Text("2.5"), 0, 2},
                      PropertyCase{"ByteOverflow", dao::Value::Text("256"), 6, 0},
                      PropertyCase{"NotANumber", dao::Value::Text("abc"), 3421, 0},
                      PropertyCase{"LongValue", dao::Value::Long(1), 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DaoSchema, PropertiesMissingOrTwice) {
    ScopedTempDir folder;
    const auto file = CopyFixture(folder, "rdb-3rows", "x.rdb");
    auto db = Must(dao::OpenDatabase(file));
    EXPECT_EQ(Number(db.Property("File Type")), 3270);
    // Setting does not create a missing property; that takes AppendProperty, which in turn refuses
    // an existing name and leaves its value, 1.1, unchanged.
    EXPECT_EQ(Number(db.SetProperty("File Type", dao::Value::Text("x"))), 3270);
    EXPECT_EQ(Number(db.AppendProperty("Version Number", Type::Text, dao::Value::Text("2"))), 3367);
    EXPECT_EQ(Text(db.Property("VERSION NUMBER")), "1.1");
    auto alarms = Must(dao::OpenDatabase(CopyFixture(folder, "alarm-groups", "a.mdb")));
    EXPECT_EQ(Text(alarms.Property("File Type")), "Alarm Log");
}

} // namespace
