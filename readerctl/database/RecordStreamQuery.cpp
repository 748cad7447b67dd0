/*
 * Turns the chosen cameras and times of a search into SQL with one question mark per value, the
 * values listed in the order of their marks. The second function writes those values back into the
 * marks, so both forms come from the same builder and cannot drift apart.
 */
#include "readerctl/database/RecordStreamQuery.h"

namespace mor::readerctl {

RecordStreamQuery BuildRecordStreamQuery(const SearchParameters& search) {
    RecordStreamQuery query;
    std::string cameras;
    // Bit k of a mask stands for camera number first + k: bit 2 of a second mask gives 16 + 2 =
    // 18. Bits above 15 are ignored.
    auto addMask = [&](int32_t mask, int32_t first) {
        for (int32_t k = 0; k < 16; ++k) {
            if ((mask >> k) & 1) {
                cameras += " [Camera Number] = ? or";
                query.params.push_back(dao::Value::Long(first + k));
            }
        }
    };
    addMask(search.SearchMask16, 0);
    addMask(search.SearchMask32, 16);
    // A text search looks at the first pair of masks only.
    if (search.SearchText.empty()) {
        addMask(search.EventMask16, 0);
        addMask(search.EventMask32, 16);
    }
    query.text = "Select * from RecordStream where (";
    if (!cameras.empty()) {
        cameras.erase(cameras.size() - 2); // the last "or", its space kept
        query.text += cameras + ") and ( Time >= ";
    } else {
        query.text += "Time >= ";
    }
    // Closes whichever bracket is open: the time group after cameras, or the one after "where"
    // without them.
    query.text += "? and time<=?)";
    query.params.push_back(dao::Value::Long(int64_t(search.SearchStartTime)));
    query.params.push_back(dao::Value::Long(int64_t(search.SearchStopTime)));
    return query;
}

std::string RecordStreamQueryText(const SearchParameters& search) {
    const RecordStreamQuery query = BuildRecordStreamQuery(search);
    std::string text;
    size_t next = 0;
    for (const char c : query.text) {
        if (c == '?' && next < query.params.size()) {
            text += std::to_string(query.params[next++].Integer());
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace mor::readerctl
