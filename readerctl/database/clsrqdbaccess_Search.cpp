// Searching the mobile unit's database: a caller's SELECT over the stream, copied (without
// images) into a search copy of its own, filtered by the library's search text or alarm and
// event masks, and listed with each hit's own ID.
#include "clsrqdbaccess.h"

#include "platform/base/Cp1252.h"
#include "readerctl/core/TextHelpers.h"
#include "readerctl/core/UnitTimeText.h"
#include "readerctl/database/BusyFlag.h"
#include "readerctl/database/SearchCopy.h"

#include <cctype>
#include <filesystem>

namespace mor::readerctl {

namespace {

// The words of a query text: names (a bracketed one whole) and single signs.
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '[') {
            const size_t end = text.find(']', i);
            const size_t stop = end == std::string_view::npos ? text.size() : end;
            words.emplace_back(text.substr(i + 1, stop - i - 1));
            i = stop + 1;
        } else if (std::isalnum(c) || c == '_') {
            size_t end = i;
            while (end < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) {
                ++end;
            }
            words.emplace_back(text.substr(i, end - i));
            i = end;
        } else {
            words.emplace_back(1, text[i]);
            ++i;
        }
    }
    return words;
}

// A search reads the stream and nothing else: a SELECT whose one table is RecordStream. (The
// database layer refuses joins, sub-queries and second statements on its own.)
bool SelectsFromStream(std::string_view sql) {
    const std::vector<std::string> words = Words(sql);
    if (words.empty() || !EqualsNoCaseCp1252(words.front(), "select")) {
        return false;
    }
    for (size_t i = 1; i + 1 < words.size(); ++i) {
        if (EqualsNoCaseCp1252(words[i], "from")) {
            return EqualsNoCaseCp1252(words[i + 1], "RecordStream");
        }
    }
    return false;
}

} // namespace

int32_t clsrqdbaccess::CreateTempRS(dao::Recordset& query, dao::Database& copy) {
    if (auto defined = copy.AppendTableDef(SearchCopyTable()); !defined.ok()) {
        Message("createtempRS" + defined.error().message);
        return 1;
    }
    return CopyForSearch(
        query, copy,
        [](const dao::Recordset& from) -> mor::Result<int32_t> {
            // The searched row's own ID (its bookmark), which choosing the hit plays.
            auto own = from.GetBookmark();
            DAO_TRY(own);
            return int32_t(own.value().key);
        },
        [this] {
            if (YieldToMessages) {
                YieldToMessages();
            }
            return m_db.IsOpen();
        },
        [this](const std::string& text) { Message(text); });
}

mor::Result<void> clsrqdbaccess::Search(const std::string& strSQL) {
    // The copy yields after each row: a search asked for meanwhile would take the window and
    // the copy from under this one.
    if (m_searching) {
        LogLine("mobile unit database: a search was asked for while one runs; it returns at once");
        return mor::Ok();
    }
    BusyFlag busy(m_searching);
    if (!SelectsFromStream(strSQL)) {
        return mor::MakeError(
            dao::kErrSyntax,
            "A search of a mobile unit's recording is a SELECT over RecordStream.");
    }
    // The last search's window goes; a new, empty one takes its place.
    m_results.reset();
    if (!MakeResultsWindow) {
        return mor::MakeError(dao::kErrBadArgument, "No results window.");
    }
    m_results = MakeResultsWindow();
    m_results->ItemClicked = [this](int32_t id) { (void)ItemClicked(id); };
    m_results->InitRDB();
    auto query = m_db.OpenRecordset(strSQL, dao::RecordsetType::Dynaset);
    if (!query.ok()) {
        return query.error();
    }
    if (query.value().RecordCount() == 0) {
        Message("No recs found");
        return mor::Ok();
    }
    if (m_searchFolder.empty() || !std::filesystem::is_directory(m_searchFolder)) {
        Message("The folder for the search copy is not set.");
        return mor::Ok();
    }
    dao::Database copy;
    SearchCopyGuard guard(copy);
    auto made = dao::CreateUniqueDatabase(m_searchFolder, "temp", ".mdb");
    if (!made.ok()) {
        Message(made.error().message);
        return mor::Ok();
    }
    copy = made.value();
    if (CreateTempRS(query.value(), copy) != 0) {
        return mor::Ok();
    }
    auto rows = copy.OpenRecordset("RecordStream");
    if (!rows.ok()) {
        return mor::Ok();
    }
    const SearchParameters& search = Tables().Search;
    const SearchHitFilter filter{search.SearchText,
                                 search.SearchMask16 != 0 || search.SearchMask32 != 0,
                                 search.EventMask16 != 0 || search.EventMask32 != 0};
    dao::Recordset& walk = rows.value();
    while (!walk.IsEOF()) {
        // A row that cannot be read is passed over; the walk goes on.
        if (const std::optional<SearchCopyRow> row = ReadSearchCopyRow(walk)) {
            const std::string hitText =
                row->text.IsNull() ? std::string() : RqSerialTextOf(row->text.BytesRef());
            if (filter.Hit(hitText, row->flags)) {
                m_results->AddItem(GeneralDateText(row->time), row->camera, "1", hitText, row->id);
            }
        }
        if (!walk.MoveNext().ok()) {
            break;
        }
    }
    m_results->Show();
    return mor::Ok();
}

mor::Result<void> clsrqdbaccess::SearchByDate(uint32_t startTime) {
    const dao::Value start = dao::Value::Long(startTime);
    auto rows = m_db.OpenRecordset("SELECT * FROM RecordStream where Time >=?",
                                   dao::RecordsetType::ForwardOnly, {&start, 1});
    DAO_TRY(rows);
    m_searchSet = std::move(rows).value();
    if (ShowSharedResults) {
        ShowSharedResults();
    }
    while (!m_searchSet->IsEOF()) {
        DAO_TRY(m_searchSet->GetField("Time"));
        DAO_TRY(m_searchSet->MoveNext());
    }
    return mor::Ok();
}

mor::Result<void> clsrqdbaccess::ItemClicked(int32_t id) {
    if (!m_streamSet) {
        return mor::MakeError(dao::kErrClosed, "The database or recordset is closed.");
    }
    DAO_TRY(m_streamSet->SetBookmark(dao::Bookmark{id}));
    DAO_TRY(Position().Remember());
    if (PositionFilePlay) {
        PositionFilePlay();
    }
    return mor::Ok();
}

} // namespace mor::readerctl
