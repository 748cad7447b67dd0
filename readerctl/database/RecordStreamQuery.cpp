#include "readerctl/database/RecordStreamQuery.h"

namespace mor::readerctl {

namespace {

void AddCameraTerms(std::string& query, int32_t mask, int offset) {
    for (int bit = 0; bit < 16; ++bit) {
        if ((uint32_t(mask) >> bit & 1U) != 0) {
            query += " [Camera Number] = " + std::to_string(bit + offset) + " or";
        }
    }
}

} // namespace

std::string BuildRecordStreamQuery(const SearchParameters& search) {
    std::string query = "Select * from RecordStream where (";
    const size_t termsStart = query.size();
    AddCameraTerms(query, search.SearchMask16, 0);
    AddCameraTerms(query, search.SearchMask32, 16);
    if (search.SearchText.empty()) {
        AddCameraTerms(query, search.EventMask16, 0);
        AddCameraTerms(query, search.EventMask32, 16);
    }
    if (query.size() > termsStart) {
        query.resize(query.size() - 2); // the last "or"; the space before it stays
        query += ") and ( Time >= ";
    } else {
        query += "Time >= ";
    }
    query += std::to_string(search.SearchStartTime) +
             " and time<=" + std::to_string(search.SearchStopTime) + ")";
    return query;
}

} // namespace mor::readerctl
