#pragma once
// The mobile unit's recording database (".rqb") as the unit link uses it: made and opened for
// each connection to a mobile unit, given its camera titles and the call's identity record.
// Until the database part fills it in, every call succeeds and nothing is stored; no file is
// made.

#include <cstdint>
#include <span>
#include <string>

namespace mor::readerctl {

class MobileUnitDatabase {
public:
    virtual ~MobileUnitDatabase() = default;

    // 0 = success.
    virtual int32_t CreateNewDatabase(const std::string& path) {
        (void)path;
        return 0;
    }
    virtual int32_t OpenDatabase(const std::string& path, const std::string& table, bool readOnly) {
        (void)path, (void)table, (void)readOnly;
        return 0;
    }
    virtual void CloseDatabase() {}
    virtual void AddCameraTitles(std::span<const uint8_t> data) { (void)data; }
    // One row from the unit's identity record and the call's badge.
    virtual void AddCallInfo(const std::string& badge) { (void)badge; }
};

// What the database tells the control while it plays: its position in percent after each
// record, and that a picked search hit is the next record it reads.
class MobileUnitDatabaseEvents {
public:
    virtual ~MobileUnitDatabaseEvents() = default;
    virtual void PositionAsPercentage(float value) = 0;
    virtual void PositionFilePlay() = 0;
};

} // namespace mor::readerctl
