#pragma once
// The system programming report: fixed-column text of the site's programming, one kind at a
// time, as the report window shows and prints it. With a data test level the writer also
// checks the data: 1 marks wrong entries "  ERROR", 2 erases them. A row is always written
// from the site before it is erased, and the erasures are collected during the walk and made
// after it, through the document, so that no list is changed while it is walked.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CLocatorDoc;
class CMapWordToOb;
class CSite;

namespace SystemReport {

// The report kinds (m_nReportKind).
enum Kind : int {
    Alarms = 0,
    Sites = 1,
    PtzReceivers = 2,
    GroupSchedules = 3,
    Users = 4,
    SiteSchedules = 5,
};

// The camera site schedules are written in pages: where the next page starts (an owner key),
// kept for the program run.
inline constexpr int kFirstSitePage = 1000;
// A page of camera site schedules ends once its text is longer than this.
inline constexpr size_t kSitePageChars = 25000;

struct Area {
    int width = 0;
    int height = 0;
};

struct Context {
    CLocatorDoc& doc;
    int cameraCount = 0;
    int alarmCount = 0;
    // 0 report only, 1 mark, 2 repair; the caller passes 0 outside programming mode.
    int level = 0;
    // The alarm state table's entry of an alarm point, or nothing.
    std::function<std::optional<uint32_t>(int)> alarmState = {};
    // Records an event (the users report's grants and repairs).
    std::function<void(const std::string&)> addEvent = {};
    // The size of a map's picture, in which its sites must lie; nothing keeps the sites as
    // they are.
    std::function<std::optional<Area>(const std::string& picture)> mapArea = {};
    // Where the next page of camera site schedules starts.
    int sitePage = kFirstSitePage;
};

// The pieces of the schedule and users reports.
std::string GroupDayRow(const CMapWordToOb& dayMap, int dayType);
std::string SiteDayRow(const CMapWordToOb& dayMap, int dayType, int macroCount);
std::string HolidayRow(const CMapWordToOb& dayMap, int holiday);
// Appends one camera of a map line: seven to a line, numbers of at least three digits.
void SiteEntry(std::string& text, int& counter, unsigned number, const char* suffix);
// Moves a site lying outside `area` to its edge; true when it moved.
bool KeepSiteOnMap(CSite& site, Area area, Context& context);

// The text of report `kind`; nothing for a kind this writer does not know.
std::optional<std::string> Write(int kind, Context& context);

} // namespace SystemReport
