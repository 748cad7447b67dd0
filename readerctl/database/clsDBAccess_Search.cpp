// The event, alarm and text search over a recording.
#include "clsDBAccess.h"

#include "readerctl/database/SearchCopy.h"

#include "platform/base/Format.h"
#include "readerctl/core/SearchWindows.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/TextHelpers.h"
#include "readerctl/core/UnitTimeText.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace mor::readerctl {

namespace {

// "Serial Text" holds UTF-16LE code units; Null, empty and the single byte 0 are no text.
std::string RecordText(const dao::Value& value) {
    // Searches a recording by running the caller's SQL on a temporary copy whose rows carry their
    // position as ID, and lists the hits in the results window. Search and RetailSearch differ in
    // their events and in the test they apply to a row; both hand these to RunSearch, which has
    // PrepareSearch build the copy and then walks it. Messages are pumped after each row, so
    // handlers can run in the middle of a search: m_searching keeps a second search out, and Yield
    // tells whether the recording is still open. A hit's ID comes back through ItemClicked as a
    // position in the playback recordset.
    return value.IsNull() ? std::string() : SerialTextOf(value.BytesRef());
}

// The kind is the top two bits of the Flags byte, so it runs from 0 to 3, and 0 falls to the
// default.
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

// Clears the flag on every way out of a search, error returns included; otherwise one failed
// search would lock out all later ones.
struct Busy {
    bool& flag;
    ~Busy() { flag = false; }
};

} // namespace

std::string SerialTextOf(std::span<const uint8_t> bytes) {
    if (bytes.size() == 1 && bytes[0] == 0) {
        return {};
    }
    return BytesToString(bytes);
}

// False means the caller has to stop. The copying gets this as a callback, and the walk asks it
// after each row.
bool clsDBAccess::Yield() {
    if (YieldToMessages) {
        YieldToMessages();
    }
    // The file may have been closed by a handler while the messages ran.
    return m_db.IsOpen();
}

// Opens a recordset of its own, so the playback recordset is not moved. The IDs are positions in
// this recordset's order, and ItemClicked applies them to the playback recordset, so both must
// list the rows in the same order.
int32_t clsDBAccess::CreateTempRS(dao::Database& copy) {
    auto source = m_db.OpenRecordset("select * from RecordStream");
    if (!source.ok()) {
        Message("createtempRS" + source.error().message);
        return 1;
    }
    // A recording's rows have no "ID": each is copied under its position.
    return CopyForSearch(
        source.value(), copy,
        [](const dao::Recordset& from) -> mor::Result<int32_t> { return from.AbsolutePosition(); },
        [this] { return Yield(); }, [this](const std::string& text) { Message(text); });
}

// The result tells RunSearch how to finish: an error or NoRows comes before the start event, so no
// stop event is due; Stopped comes after it, with the message already shown, and needs one.
mor::Result<clsDBAccess::SearchStart>
clsDBAccess::PrepareSearch(const std::string& strSQL, const std::string& owner, dao::Params params,
                           const SearchEvents& events, dao::Database& copy,
                           std::optional<dao::Recordset>& walk) {
    if (!m_results) {
        if (!MakeResultsWindow) {
            return mor::MakeError(dao::kErrBadArgument, "No results window.");
        }
        m_results = MakeResultsWindow();
    } else {
        m_results->ClearList();
    }
    m_results->InitRDB();
    m_results->SetParent(owner);
    {
        // A trial run on the recording itself. Bad SQL is returned to the caller and an empty
        // result ends the search before any copy is made. The block closes this query before the
        // copying begins.
        auto query = m_db.OpenRecordset(strSQL, dao::RecordsetType::Default, params);
        if (!query.ok()) {
            return query.error();
        }
        if (query.value().RecordCount() == 0) {
            Message("No records found");
            return SearchStart::NoRows;
        }
    }
    if (events.start) {
        events.start();
    }
    // Recordings have no "ID": the search runs on a copy with each row's position as its ID,
    // a file of its own in the search folder, removed when the search ends.
    if (m_searchFolder.empty() || !std::filesystem::is_directory(m_searchFolder)) {
        Message("The folder for the search copy is not set.");
        return SearchStart::Stopped;
    }
    auto made = dao::CreateUniqueDatabase(m_searchFolder, "temp", ".mdb");
    if (!made.ok()) {
        Message(made.error().message);
        return SearchStart::Stopped;
    }
    // Handed over before the next step can fail, because the guard in RunSearch was built on this
    // object and has to find the file there.
    copy = made.value();
    auto defined = copy.AppendTableDef(SearchCopyTable());
    if (!defined.ok()) {
        Message(defined.error().message);
        return SearchStart::Stopped;
    }
    if (CreateTempRS(copy) != 0) {
        return SearchStart::Stopped;
    }
    // The same text and parameters run again, so the copy's table must answer to the field names
    // the SQL uses.
    auto rows = copy.OpenRecordset(strSQL, dao::RecordsetType::Default, params);
    if (!rows.ok()) {
        Message("Search err" + rows.error().message);
        return SearchStart::Stopped;
    }
    walk = std::move(rows).value();
    return SearchStart::Walk;
}

mor::Result<void> clsDBAccess::RunSearch(const std::string& strSQL, const std::string& owner,
                                         dao::Params params, const SearchEvents& events,
                                         const std::function<void(const SearchRow&)>& onRow) {
    // A Cancel left from an earlier search does not stop this one.
    SearchStopRequested() = false;
    // The order of these three matters: they are destroyed in reverse, so the recordset is gone
    // before the guard deals with the copy it reads from.
    dao::Database copy;
    SearchCopyGuard guard(copy);
    std::optional<dao::Recordset> walk;
    auto prepared = PrepareSearch(strSQL, owner, params, events, copy, walk);
    if (!prepared.ok()) {
        return prepared.error();
    }
    auto stop = [&] {
        if (events.stop) {
            events.stop();
        }
    };
    if (prepared.value() == SearchStart::NoRows) {
        return mor::Ok();
    }
    if (prepared.value() == SearchStart::Stopped) {
        stop();
        return mor::Ok();
    }
    dao::Recordset& rows = *walk;
    const int32_t count = rows.RecordCount();
    for (int32_t k = 0; !rows.IsEOF(); ++k) {
        // A cancelled search resets the flag, raises the stop event and skips Show and
        // SelectFirstItem below.
        if (SearchStopRequested()) {
            SearchStopRequested() = false;
            stop();
            return mor::Ok();
        }
        // A row that cannot be read is passed over; the walk goes on.
        if (const std::optional<SearchCopyRow> row = ReadSearchCopyRow(rows)) {
            // Flags of 130 give 130 & 192 = 128, and 128 / 64 = 2, "Motion"; the lower six bits
            // play no part.
            onRow(SearchRow{row->time, int((row->flags & 192) / 64), row->camera, row->id,
                            RecordText(row->text)});
        }
        // A failed step ends the walk but not the search: the hits found so far are still shown.
        if (!rows.MoveNext().ok()) {
            break;
        }
        if (UpdateSearch) {
            // Rows passed over count too, so the last row reaches 100. With 8 rows the first gives
            // 12.5, which lround takes up to 13.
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

mor::Result<void> clsDBAccess::Search(const std::string& strSQL,
                                      const RecordSearchSettings& settings, dao::Params params) {
    if (m_searching) {
        dao::Log("a search was asked for while one runs; the second returns at once");
        return mor::Ok();
    }
    m_searching = true;
    Busy busy{m_searching};
    // The filter learns only whether any alarm or event camera is chosen, not which ones. It must
    // outlive RunSearch, since the row callback holds it by reference.
    const SearchHitFilter filter{
        settings.text, settings.alarmCameras1To16 != 0 || settings.alarmCameras17To32 != 0,
        settings.eventCameras1To16 != 0 || settings.eventCameras17To32 != 0};
    return RunSearch(strSQL, "AdSearch", params, {StartAdSearch, StopAdSearch},
                     [&](const SearchRow& row) {
                         if (filter.Hit(row.text, row.kind)) {
                             m_results->AddItem(GeneralDateText(row.time), row.camera,
                                                EventTypeText(row.kind), row.text, row.id);
                         }
                     });
}

mor::Result<void> clsDBAccess::RetailSearch(const std::string& strSQL, dao::Params params) {
    if (m_searching) {
        dao::Log("a retail search was asked for while a search runs; it returns at once");
        return mor::Ok();
    }
    m_searching = true;
    Busy busy{m_searching};
    const SearchParameters& search = Tables().Search;
    // Strings count only while the string list is switched on; an active condition counts by
    // itself.
    bool criteria = false;
    for (const SearchString& string : search.SearchStrings) {
        criteria = criteria || (search.UseStringList && string.Active);
    }
    for (const SearchCondition& condition : search.Conditions) {
        criteria = criteria || condition.Active;
    }
    LibraryRetailMatcher().BeginSearch();
    auto result = RunSearch(
        strSQL, "RetailSearch", params, {StartSearch, StopSearch}, [&](const SearchRow& row) {
            // A record without text is never a hit, not even when there are no criteria.
            if (row.text.empty()) {
                return;
            }
            if (!criteria) {
                m_results->AddItem(GeneralDateText(row.time), row.camera, "Text", row.text, row.id);
                return;
            }
            // One hit per matching line of the text.
            size_t from = 0;
            while (from <= row.text.size()) {
                // Without a further carriage return, find gives npos and min turns it into the end
                // of the text. "AB\rCD" has size 5: the lines are 0 to 2 and 3 to 5, then from
                // becomes 6 and the loop ends. A trailing return leaves an empty last line, which
                // is not matched.
                const size_t end = std::min(row.text.find('\r', from), row.text.size());
                const std::string line =
                    TrimSpaces(FirstLineOf(std::string_view(row.text).substr(from, end - from)));
                RetailLine = line;
                // No answer from the matcher counts as no match. Several matching lines of one
                // record become several hits with the same ID.
                if (!line.empty() && MatchRetailText(line).value_or(0) == 1) {
                    m_results->AddItem(GeneralDateText(row.time), row.camera, "Text", line, row.id);
                }
                from = end + 1;
            }
            RetailLine.clear();
        });
    return result;
}

// recId is the zero-based position that CreateTempRS stored as the ID. Failures go to the caller
// without a message, and then the event is not raised.
mor::Result<void> clsDBAccess::ItemClicked(int32_t recId) {
    if (!m_streamSet) {
        return mor::MakeError(dao::kErrClosed, "The database or recordset is closed.");
    }
    DAO_TRY(m_streamSet->MoveLast());
    DAO_TRY(m_streamSet->SetAbsolutePosition(recId));
    DAO_TRY(Position().Remember());
    if (PositionFilePlay) {
        PositionFilePlay();
    }
    return mor::Ok();
}

} // namespace mor::readerctl
