// The event, alarm and text search over a recording.
#include "clsDBAccess.h"

#include "platform/dao/Cp1252.h"
#include "readerctl/core/UnitTimeText.h"

#include <cmath>
#include <filesystem>

namespace mor::readerctl {

namespace {

// "Serial Text" holds UTF-16LE code units; Null, empty and the single byte 0 are no text.
std::string RecordText(const dao::Value& value) {
    if (value.IsNull()) {
        return {};
    }
    const dao::Bytes& bytes = value.BytesRef();
    if (bytes.size() == 1 && bytes[0] == 0) {
        return {};
    }
    std::string utf8;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char32_t c = char32_t(bytes[i]) | char32_t(bytes[i + 1]) << 8;
        if (c < 0x80) {
            utf8 += char(c);
        } else if (c < 0x800) {
            utf8 += char(0xC0 | (c >> 6));
            utf8 += char(0x80 | (c & 0x3F));
        } else {
            utf8 += char(0xE0 | (c >> 12));
            utf8 += char(0x80 | ((c >> 6) & 0x3F));
            utf8 += char(0x80 | (c & 0x3F));
        }
    }
    return dao::Utf8ToCp1252(utf8);
}

std::string EventTypeText(int kind) {
    switch (kind) {
    case 1:
        return "Alarm";
    case 2:
        return "Motion";
    case 3:
        return "Event";
    default:
        return "Unknown";
    }
}

// Deletes the search copy however the search ends.
class CopyGuard {
public:
    explicit CopyGuard(dao::Database& copy) : m_copy(copy) {}
    ~CopyGuard() {
        if (m_copy.IsOpen()) {
            const dao::Path path = m_copy.Name();
            (void)m_copy.Close();
            (void)dao::DeleteDatabaseFile(path);
        }
    }
    CopyGuard(const CopyGuard&) = delete;
    CopyGuard& operator=(const CopyGuard&) = delete;

private:
    dao::Database& m_copy;
};

} // namespace

bool clsDBAccess::Yield() {
    if (YieldToMessages) {
        YieldToMessages();
    }
    // The file may have been closed by a handler while the messages ran.
    return m_db.IsOpen();
}

int32_t clsDBAccess::CreateTempRS(dao::Database& copy) {
    auto copied = [&]() -> mor::Result<void> {
        auto source = m_db.OpenRecordset("select * from RecordStream");
        DAO_TRY(source);
        auto target = copy.OpenRecordset("RecordStream");
        DAO_TRY(target);
        auto transaction = copy.BeginTrans();
        DAO_TRY(transaction);
        dao::Recordset& from = source.value();
        dao::Recordset& to = target.value();
        while (!from.IsEOF()) {
            DAO_TRY(to.AddNew());
            for (const char* field : {"Time", "Flags", "Camera Number", "Camera Titles Index"}) {
                auto value = from.GetField(field);
                DAO_TRY(value);
                DAO_TRY(to.SetField(field, value.value()));
            }
            DAO_TRY(to.SetField("ID", dao::Value::Long(from.AbsolutePosition())));
            auto text = from.ReadWhole("Serial Text");
            DAO_TRY(text);
            if (!text.value().IsNull() &&
                !(text.value().BytesRef().size() == 1 && text.value().BytesRef()[0] == 0)) {
                DAO_TRY(to.AppendChunk("Serial Text", text.value().BytesRef()));
            }
            DAO_TRY(to.Update());
            DAO_TRY(from.MoveNext());
            if (!Yield()) {
                return mor::MakeError(dao::kErrClosed, "The database or recordset is closed.");
            }
        }
        return transaction.value().CommitTrans();
    }();
    if (!copied.ok()) {
        if (copied.error().number != dao::kErrClosed) {
            Message("createtempRS" + copied.error().message);
        }
        return 1;
    }
    return 0;
}

mor::Result<void> clsDBAccess::Search(const std::string& strSQL,
                                      const RecordSearchSettings& settings) {
    if (m_searching) {
        dao::Log("a search was asked for while one runs; the second returns at once");
        return mor::Ok();
    }
    m_searching = true;
    struct Busy {
        bool& flag;
        ~Busy() { flag = false; }
    } busy{m_searching};

    if (!m_results) {
        if (!MakeResultsWindow) {
            return mor::MakeError(dao::kErrBadArgument, "No results window.");
        }
        m_results = MakeResultsWindow();
    } else {
        m_results->ClearList();
    }
    m_results->InitRDB();
    m_results->SetParent("AdSearch");
    {
        auto query = m_db.OpenRecordset(strSQL);
        if (!query.ok()) {
            return query.error();
        }
        if (query.value().RecordCount() == 0) {
            Message("No records found");
            return mor::Ok();
        }
    }
    auto stop = [&] {
        if (StopAdSearch) {
            StopAdSearch();
        }
    };
    if (StartAdSearch) {
        StartAdSearch();
    }
    // Recordings have no "ID": the search runs on a copy with each row's position as its ID,
    // a file of its own in the search folder, removed when the search ends.
    if (m_searchFolder.empty() || !std::filesystem::is_directory(m_searchFolder)) {
        Message("The folder for the search copy is not set.");
        stop();
        return mor::Ok();
    }
    auto made = dao::CreateUniqueDatabase(m_searchFolder, "temp", ".mdb");
    if (!made.ok()) {
        Message(made.error().message);
        stop();
        return mor::Ok();
    }
    dao::Database copy = made.value();
    CopyGuard guard(copy);
    auto defined = copy.AppendTableDef(
        {"RecordStream",
         {dao::FieldDef{"Time", dao::Type::Long, 0, 0, false, false, true},
          dao::FieldDef{"Flags", dao::Type::Byte}, dao::FieldDef{"Camera Number", dao::Type::Long},
          dao::FieldDef{"Camera Titles Index", dao::Type::Long},
          dao::FieldDef{"Serial Text", dao::Type::LongBinary},
          dao::FieldDef{"ID", dao::Type::Long}},
         {}});
    if (!defined.ok()) {
        Message(defined.error().message);
        stop();
        return mor::Ok();
    }
    if (CreateTempRS(copy) != 0) {
        stop();
        return mor::Ok();
    }
    auto walk = copy.OpenRecordset(strSQL);
    if (!walk.ok()) {
        Message("Search err" + walk.error().message);
        stop();
        return mor::Ok();
    }
    dao::Recordset& rows = walk.value();
    const int32_t count = rows.RecordCount();
    const bool textFilter = !settings.text.empty();
    const bool alarms = settings.alarmCameras1To16 != 0 || settings.alarmCameras17To32 != 0;
    const bool events = settings.eventCameras1To16 != 0 || settings.eventCameras17To32 != 0;
    const bool kindFilter = !textFilter && (alarms || events);
    for (int32_t k = 0; !rows.IsEOF(); ++k) {
        if (SearchCancelled) {
            SearchCancelled = false;
            stop();
            return mor::Ok();
        }
        // A row that cannot be read is passed over; the walk goes on.
        auto time = rows.GetField("Time");
        auto flags = rows.GetField("Flags");
        auto camera = rows.GetField("Camera Number");
        auto id = rows.GetField("ID");
        auto text = rows.ReadWhole("Serial Text");
        if (time.ok() && flags.ok() && camera.ok() && id.ok() && text.ok()) {
            const std::string rowText = RecordText(text.value());
            const int kind = int((flags.value().Integer() & 192) / 64);
            bool hit = true;
            if (textFilter) {
                hit = settings.text == "*" ? !rowText.empty()
                                           : rowText.find(settings.text) != std::string::npos;
            } else if (kindFilter) {
                hit = (kind == 1 && alarms) || (kind == 3 && events);
            }
            if (hit) {
                m_results->AddItem(GeneralDateText(time.value().Integer()),
                                   int32_t(camera.value().Integer()), EventTypeText(kind), rowText,
                                   int32_t(id.value().Integer()));
            }
        }
        if (!rows.MoveNext().ok()) {
            break;
        }
        if (UpdateSearch) {
            UpdateSearch(int16_t(std::lround(double(k + 1) / double(count) * 100.0)));
        }
        if (!Yield()) {
            // The recording was closed meanwhile: the search ends without a word.
            stop();
            return mor::Ok();
        }
    }
    stop();
    m_results->Show();
    m_results->SelectFirstItem();
    return mor::Ok();
}

mor::Result<void> clsDBAccess::ItemClicked(int32_t recId) {
    if (!m_streamSet) {
        return mor::MakeError(dao::kErrClosed, "The database or recordset is closed.");
    }
    DAO_TRY(m_streamSet->MoveLast());
    DAO_TRY(m_streamSet->SetAbsolutePosition(recId));
    DAO_TRY(RememberCurrent());
    if (PositionFilePlay) {
        PositionFilePlay();
    }
    return mor::Ok();
}

} // namespace mor::readerctl
