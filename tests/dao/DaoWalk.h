#pragma once
// Reads everything a database file holds through the layer, as playback and the searches would:
// every table, every row, every field, long binaries whole. Used on damaged files by the tests
// and by the fuzz entry point.

#include "platform/dao/Dao.h"

#include <set>

namespace daotest {

struct WalkResult {
    int32_t openError = 0;    // the open's error number, 0 when it opened
    int rowsRead = 0;         // rows whose every field read
    std::set<int32_t> errors; // numbers of the reads that failed
};

inline WalkResult WalkEverything(const std::filesystem::path& file,
                                 dao::OpenOptions options = {.exclusive = true, .readOnly = true}) {
    WalkResult result;
    auto db = dao::OpenDatabase(file, options);
    if (!db.ok()) {
        result.openError = db.error().number;
        return result;
    }
    for (const char* name : {"Version Number", "Video Format", "Time of Creation", "File Type"}) {
        auto property = db.value().Property(name);
        if (!property.ok() && property.error().number != dao::kErrNoProperty) {
            result.errors.insert(property.error().number);
        }
    }
    auto tables = db.value().TableDefs();
    if (!tables.ok()) {
        result.errors.insert(tables.error().number);
        return result;
    }
    for (const dao::TableDef& table : tables.value()) {
        auto rs = db.value().OpenRecordset(table.name);
        if (!rs.ok()) {
            result.errors.insert(rs.error().number);
            continue;
        }
        // Each row is visited once: a move that fails ends the table.
        for (int rows = 0; !rs.value().IsEOF() && rows <= rs.value().RecordCount(); ++rows) {
            bool whole = true;
            for (const dao::FieldDef& field : rs.value().Fields()) {
                auto value = field.type == dao::Type::LongBinary ? rs.value().ReadWhole(field.name)
                                                                 : rs.value().GetField(field.name);
                if (!value.ok()) {
                    result.errors.insert(value.error().number);
                    whole = false;
                }
            }
            result.rowsRead += whole ? 1 : 0;
            if (!rs.value().MoveNext().ok()) {
                break;
            }
        }
    }
    return result;
}

} // namespace daotest
