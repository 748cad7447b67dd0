#pragma once
// The mobile unit's recording database (".rqb") as the unit link uses it: made and opened for
// each connection to a mobile unit, given its camera titles and the call's identity record.
// Until the database part fills it in, every call succeeds and nothing is stored; no file is
// made.

#include <cstdint>
#include <span>
#include <string>

namespace mor::readerctl {

// One row of the mobile unit's database: an image with the audio that came last, or (camera 99)
// audio alone.
struct MobileUnitRow {
    uint32_t time = 0;
    uint8_t flags = 0; // the event flags, 0 to 3
    uint8_t camera = 0;
    std::span<const uint8_t> serialText;
    std::span<const uint8_t> imageData; // the field as the databases keep it
    std::string vehicleId;
    uint8_t imageQuality = 0;
    std::span<const uint8_t> audioData; // 16-bit samples
};

class MobileUnitDatabase {
public:
    virtual ~MobileUnitDatabase() = default;

    // 0 = success.
    virtual int32_t CreateNewDatabase(const std::string& path) = 0;
    virtual int32_t OpenDatabase(const std::string& path, const std::string& table,
                                 bool readOnly) = 0;
    virtual void CloseDatabase() = 0;
    // 0 stored, 1 failed (the images that follow keep the titles stored before).
    virtual int32_t AddCameraTitles(std::span<const uint8_t> data) = 0;
    // One row from the unit's identity record and the call's badge.
    virtual void AddCallInfo(const std::string& badge) = 0;
    // -1 when the database refuses the row (it is full).
    virtual int32_t AddToDatabase(const MobileUnitRow& row) = 0;
    virtual void SetDatabaseProperty(const std::string& name, const std::string& value) = 0;
    // The "Video Format" property was written for this database.
    bool VideoFormatUpdated = false;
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
