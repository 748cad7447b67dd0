/*
 * Builds the text of one programming report from the document and, at level 1 or 2, checks entries
 * while writing them. Write picks the builder for the kind. The alarm, site and user builders
 * collect sites to erase in a list that Write passes to the document after the text is complete,
 * while the users report changes rights and site locations at once, during its walk. The group and
 * camera schedule reports share the day order, the time format and the holiday rows. Context
 * carries the inputs and callbacks, and keeps the next camera schedule page between calls, so the
 * caller must pass the same page value back in.
 */
#include "console/mapview/SystemReport.h"

#include "console/dialogs/schedules/ScheduleRecords.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CMonitorSite.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CTimeofDaySchedule.h"
#include "console/site/CUserSetup.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <set>
#include <vector>

namespace SystemReport {

namespace {

constexpr uint16_t kHelixDomeIcon = CPTZCmraSite::kHelixDomeIcon;
// The bit of an alarm's state word that gives a point a status row when it has neither an alarm
// site nor an access entry.
constexpr uint32_t kStatusContactFlag = 0x80000;
// Both mark texts are exactly this long, so replacing the tail of a row leaves the later columns
// in place.
constexpr size_t kMarkWidth = 7;

const char* const kHead = "\r\nSYSTEM PROGRAMMING INFORMATION\r\n\r\n";
const char* const kClose =
    "===============================================================================\r\n\r\n\r\n"
    "\r\n";

// `value` with leading zeros to `digits` digits.
std::string Padded(unsigned value, int digits) {
    // The digits are a minimum, so a longer number is not cut: 12 with 4 digits gives "0012",
    // 12345 gives "12345".
    return mor::Format("%0*u", digits, value);
}

// dynamic_cast turns a null pointer into null, so a null list entry is simply not a camera.
bool IsCamera(const CObject* object) {
    return dynamic_cast<const CPTZCmraSite*>(object) != nullptr ||
           dynamic_cast<const CFixedCmraSite*>(object) != nullptr;
}

// Whether the plan named `map` holds a site that `matches`; nothing when no plan has the name.
template <class Match>
std::optional<bool> PlanHolds(const CLocatorDoc& doc, const std::string& map, Match matches) {
    const auto* plan = dynamic_cast<const CPlan*>(doc.m_Plans.Get(map));
    if (plan == nullptr) {
        // Kept apart from false because the callers differ: SitesReport leaves a camera with an
        // unknown map alone, while AlarmRow counts such an alarm as misplaced.
        return std::nullopt;
    }
    for (const CObject* object : plan->m_SiteList) {
        if (matches(object)) {
            return true;
        }
    }
    return false;
}

// The mark of a wrong entry in place of the last columns written: "  ERROR" at level 1,
// " ERASED" at level 2 (and the site to erase).
void Mark(std::string& text, int level) {
    // Works on the tail of the whole report text, so it must be called right after the column it
    // is to spoil. The size test keeps the unsigned subtraction from wrapping on a short text.
    text.resize(text.size() >= kMarkWidth ? text.size() - kMarkWidth : 0);
    text += level == 2 ? " ERASED" : "  ERROR";
}

// Looks up the keys from 0 up to the camera count, capped at the document's key range. Keys that
// hold nothing or a site of another class give no row.
std::string PtzReceiversReport(const Context& context) {
    std::string text = kHead;
    text += "================================P/T/Z RECEIVERS================================\r\n"
            "\r\n"
            "NUM  DESCRIPTION    TYPE  IVRT  CYCL  A-STT  L-VOL  Z-POL  F-POL  I-POL\r\n"
            "___  _____________  ____  ____  ____  _____  _____  _____  _____  _____\r\n\r\n";
    for (int k = 0; k < context.cameraCount && k < CLocatorDoc::kSiteKeys; ++k) {
        const auto* dome =
            dynamic_cast<const CPTZCmraSite*>(context.doc.m_Cameras.Get(static_cast<uint16_t>(k)));
        if (dome == nullptr) {
            continue;
        }
        // The zeros go by the key, the number is the dome's own.
        text += (k < 10 ? "00" : k < 100 ? "0" : "") + mor::Format("%u  ", unsigned(dome->m_Word2));
        // Pads but does not cut, so a title longer than 15 characters pushes the rest of its row
        // to the right.
        text += mor::Format("%-15s", dome->m_String4.c_str());
        // For this icon one sentence takes the place of the setting columns, and none of the
        // setting words is read.
        if (dome->m_Word1 == kHelixDomeIcon) {
            text += "HelixDome Camera. Call Camera To See Actual Setup";
        } else {
            static const char* const kCycles[] = {"0%    ", "50%   ", "100%  ", "Rndm  "};
            const uint16_t cycle = dome->GetWord(9);
            text += dome->m_Word4 == 0 ? "AC    " : "DC    ";
            text += dome->GetWord(8) == 0 ? "No    " : "Yes   ";
            // The bound protects the table lookup; a cycle of 4 or more prints six blanks, the
            // width of the table's texts, so the row stays aligned.
            text += cycle < 4 ? kCycles[cycle] : "      ";
            // Word 2 reads the opposite way to word 8 above: here 0 prints "Yes".
            text += dome->GetWord(2) == 0 ? "Yes    " : "No     ";
            text += dome->GetWord(7) == 0 ? "12     " : "6      ";
            // Words 3, 4 and 5 fill Z-POL, F-POL and I-POL in that order, with 0 as plus.
            for (const int word : {3, 4, 5}) {
                text += dome->GetWord(word) == 0 ? "  +    " : "  -    ";
            }
        }
        text += "\r\n";
    }
    return text + kClose;
}

// Writes one row per camera key in use. With a level above 0 it also checks that the map named by
// the camera holds a camera site with the same number; at level 2 a camera that fails is added to
// `erase` but still gets its full row.
std::string SitesReport(Context& context, std::vector<CSite*>& erase) {
    std::string text = kHead;
    text += "===============================SITE ASSIGNMENTS================================\r\n"
            "\r\n"
            "NUM  TITLE          SITE MAP          ICON TYPE\r\n"
            "___  _____________  ________________  ____________\r\n\r\n";
    for (int n = 0; n < context.cameraCount && n < CLocatorDoc::kSiteKeys; ++n) {
        auto* site = dynamic_cast<CSite*>(context.doc.m_Cameras.Get(static_cast<uint16_t>(n)));
        if (site == nullptr) {
            continue;
        }
        // The title is cut to 13 characters and padded to 15, so two blanks separate it from the
        // map name.
        text += mor::Format("%-5u%-15.13s", unsigned(site->m_Word2), site->m_String4.c_str());
        text += mor::Format("%-18s", site->m_String2.c_str());
        if (context.level > 0) {
            const std::optional<bool> placed =
                PlanHolds(context.doc, site->m_String2, [site](const CObject* object) {
                    return IsCamera(object) &&
                           static_cast<const CSite*>(object)->m_Word2 == site->m_Word2;
                });
            // A map name that names no plan is not examined.
            if (placed && !*placed) {
                // Has to run before the icon type is appended, while the map name is still the end
                // of the text. For a name that fits the 18-wide column, its first 11 characters
                // stay readable.
                Mark(text, context.level);
                if (context.level == 2) {
                    erase.push_back(site);
                }
            }
        }
        // The icon type is the site's own m_String1, except that the helix dome icon gets a fixed
        // name.
        text += site->m_Word1 == kHelixDomeIcon ? std::string("Helixdome\r\n")
                                                : site->m_String1 + "\r\n";
    }
    return text + kClose;
}

// Decodes a function or macro number, both stored with an offset. Values 1 to lastFunction print
// one lower, so 1 gives F0; 513 to 1511 print as macros less 512, so 513 gives M1 and 1511 gives
// M999. Other values, 0 included, return an empty text, which the caller replaces with dashes of
// its own width.
std::string Function(uint16_t value, unsigned lastFunction, const char* macroFormat) {
    if (value >= 1 && value <= lastFunction) {
        return mor::Format("F%-4u", unsigned(value - 1));
    }
    if (value >= 513 && value <= 1511) {
        return mor::Format(macroFormat, unsigned(value - 512));
    }
    return {};
}

// Writes the row and reports through `misplaced` whether the alarm is missing from its map. The
// caller decides about erasing, so the function itself changes nothing in the document.
std::string AlarmRow(const Context& context, const CAlarmSite& alarm, int level, bool& misplaced) {
    std::string text = Padded(alarm.m_Word2, 4) + "  ";
    // The camera is stored one above its key, with 0 for none: 5 prints "004" and looks up key 4.
    const uint16_t camera = alarm.m_Word4;
    std::string title = " ";
    if (camera == 0) {
        text += mor::Format("%-5s", "---");
    } else {
        text += Padded(camera - 1u, 3) + "  ";
        // When the key holds no site the title stays a single blank, which the next column pads to
        // full width.
        if (const auto* site = dynamic_cast<const CSite*>(
                context.doc.m_Cameras.Get(static_cast<uint16_t>(camera - 1)))) {
            title = site->m_String4;
        }
    }
    text += mor::Format("%-15s", title.c_str());
    text += mor::Format("%-14s", alarm.m_String2.substr(0, 12).c_str());
    misplaced = false;
    if (level > 0) {
        const std::optional<bool> placed =
            PlanHolds(context.doc, alarm.m_String2, [&alarm](const CObject* object) {
                const auto* other = dynamic_cast<const CAlarmSite*>(object);
                return other != nullptr && other->m_Word2 == alarm.m_Word2;
            });
        misplaced = !placed || !*placed;
        if (misplaced) {
            // The map column just written is 14 wide, so its first 7 characters remain in front of
            // the mark.
            Mark(text, level);
        }
    }
    const uint16_t icon = alarm.m_Word1;
    // Word 13 holds two values. A high byte of 1 makes the type "TRAN" before the icon is
    // considered, and the low byte is the ACK level printed further on. With 0x0102 the row shows
    // "TRAN" and an ACK of 3.
    if ((alarm.GetWord(13) >> 8) == 1) {
        text += "TRAN  ";
    } else if (icon >= 49 && icon <= 59) {
        text += "TYP1  ";
    } else if (icon >= 109 && icon <= 112) {
        text += "TYP2  ";
    } else {
        text += "TYP3  ";
    }
    // Both branches write 17 characters for SRCE, SEN and HLD, so the columns behind them line up.
    // For a digital source, a hold of 0 prints as "--".
    if (alarm.GetWord(0) == 1) {
        text += "DIG   ";
        text += alarm.GetWord(1) == 0 ? "N/C  " : "N/O  ";
        text += alarm.GetWord(2) == 0 ? mor::Format("%-6s", "--")
                                      : mor::Format("%-6u", unsigned(alarm.GetWord(2)));
    } else {
        text += "RS2   --   INF   ";
    }
    // PRI, SHUNT and ACK are stored from 0 and printed one higher. ACK must be masked to the low
    // byte, or the type in the high byte would be added to it.
    text += mor::Format("%-5u", alarm.GetWord(12) + 1u);
    text += mor::Format("%-5u", alarm.GetWord(11) + 1u);
    text += mor::Format("%-3u", (alarm.GetWord(13) & 0xFFu) + 1u);
    // The two columns accept different ranges: 160 prints dashes here but F159 in the second
    // column, whose limit is one higher.
    const std::string first = Function(alarm.GetWord(9), 159, "M%-4u");
    text += first.empty() ? "---- " : first;
    const std::string second = Function(alarm.GetWord(7), 160, "M%-3u");
    text += second.empty() ? "----" : second;
    return text + "\r\n";
}

// `number` is the alarm point, while the auxiliary site's own m_Word2 stands in the camera column.
// The hold, level and function columns have fixed dashes, as no value is read for them.
std::string AccessRow(int number, const CAuxSite& aux) {
    std::string text = Padded(static_cast<unsigned>(number), 4) + "  ";
    text += Padded(aux.m_Word2, 3) + "  ";
    text += mor::Format("%-15s", aux.m_String3.substr(0, 13).c_str());
    text += mor::Format("%-14s", aux.m_String2.substr(0, 12).c_str());
    text += "ACSS  ";
    if (aux.GetWord(0) == 0) {
        text += "RS2   --   --    ";
    } else {
        text += "DIG   ";
        text += aux.GetWord(1) == 0 ? "N/C  " : "N/O  ";
        text += "--    ";
    }
    return text + "-    -    -  ---- ----\r\n";
}

// Finds the auxiliary site whose word 7 names this alarm point. The word is stored one higher, so
// point 4 matches a 5, and a word of 0 matches no point because points start at 0. The first match
// ends the search; with no match the text is empty and the point gets no row.
std::string StatusRow(const Context& context, int number) {
    // Every auxiliary site is looked at, whatever its number.
    for (const auto& [key, object] : context.doc.m_AuxSites) {
        const auto* aux = dynamic_cast<const CAuxSite*>(object);
        if (aux == nullptr || aux->GetWord(7) != number + 1) {
            continue;
        }
        std::string text = Padded(static_cast<unsigned>(number), 4) + "  ";
        // The number printed is the map key, not a number read from the site.
        text += Padded(key, 3) + "  (Auxiliary #)";
        text += "                STAT  ";
        // The status contact's source and sense are read from the high bytes of words 0 and 1, so
        // the low bytes must not influence this test.
        text += (aux->GetWord(0) >> 8) != 0 ? "DIG   " : "RS2   ";
        text += (aux->GetWord(1) >> 8) != 0 ? "N/O" : "N/C";
        return text + "  --    -    -    -  ---- ----\r\n";
    }
    return {};
}

// Each point is looked up in a fixed order: alarm site, then access entry, then the status contact
// bit of its state. The first that applies writes the row, so a point that is several of these is
// listed once, and a point that is none is left out. Without an alarmState callback no status rows
// are written.
std::string AlarmsReport(Context& context, std::vector<CSite*>& erase) {
    std::string text = kHead;
    text +=
        "===============================ALARM ASSIGNMENTS=====================================\r\n"
        "\r\n"
        "NUM   CAMERA ASSIGNMENT   MAP           TYPE  SRCE  SEN  HLD  PRI SHUNT ACK M/F1 M/F2\r\n"
        "____  __________________  ____________  ____  ____  ___  ___  ___ _____ ___ ____ ____\r\n"
        "\r\n";
    // kLastAlarmKey is itself a usable key, so the exclusive limit is one above it.
    const int last = std::min(context.alarmCount, CLocatorDoc::kLastAlarmKey + 1);
    for (int i = 0; i < last; ++i) {
        const auto key = static_cast<uint16_t>(i);
        if (auto* alarm = dynamic_cast<CAlarmSite*>(context.doc.m_AlarmSites.Get(key))) {
            bool misplaced = false;
            text += AlarmRow(context, *alarm, context.level, misplaced);
            if (misplaced && context.level == 2) {
                erase.push_back(alarm);
            }
        } else if (const auto access = context.doc.m_AlarmToAuxSite.find(key);
                   access != context.doc.m_AlarmToAuxSite.end() && access->second != nullptr) {
            text += AccessRow(i, *access->second);
        } else if (const std::optional<uint32_t> state =
                       context.alarmState ? context.alarmState(i) : std::nullopt;
                   state && (*state & kStatusContactFlag) != 0) {
            text += StatusRow(context, i);
        }
    }
    return text + "================================================================================"
                  "=====\r\n"
                  "\r\n\r\n\r\n";
}

namespace sched = mor::schedules;

// Sunday first, then Monday to Saturday, then all days to holidays 3.
constexpr int kDayOrder[] = {7, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13};

// The ten day columns match the ten places that HolidayRow fills with dates or dashes.
const char* const kHolidayHeads =
    "HOLIDAY    DAY1  DAY2  DAY3  DAY4  DAY5  DAY6  DAY7  DAY8  DAY9  DAY10\r\n";
const char* const kScheduleClose =
    "===============================================================================\r\n\r\n";

// The names are padded to 11 characters, so the column after them starts at the same place in each
// row. The array is indexed by day type and its entry 0 is a filler. A type outside 1 to 13 gives
// an empty name instead of reading past the array.
const char* DayName(int dayType, bool site) {
    static const char* const kNames[] = {"",
                                         "MONDAY     ",
                                         "TUESDAY    ",
                                         "WEDNESDAY  ",
                                         "THURSDAY   ",
                                         "FRIDAY     ",
                                         "SATURDAY   ",
                                         "SUNDAY     ",
                                         "ALL DAYS   ",
                                         "WEEK DAYS  ",
                                         "WEEKENDS   ",
                                         "HOLIDAYS 1 ",
                                         "HOLIDAYS 2 ",
                                         "HOLIDAYS 3 "};
    if (site && dayType == sched::kWeekdays) {
        return "WEEKDAYS   ";
    }
    return dayType >= 1 && dayType <= 13 ? kNames[dayType] : "";
}

// "hh:mm" of a stored event time (hour + 1, minute + 1).
std::string TimeText(uint16_t time) {
    // The hour is in the hundreds and the minute in the last two digits, both one too high: 930
    // becomes 08:29 and 101 becomes 00:00. That leaves 0 free to mean no event, so callers must
    // test for 0 first; it would print as "-1:-1".
    const int hour = time / 100 - 1;
    const int minute = time % 100 - 1;
    return mor::Format("%02d:%02d", hour, minute);
}

// Writes one block per group: the day rows in kDayOrder, then the holiday rows, both read from the
// group's day map. Unlike the camera schedules this report is not split into pages.
std::string GroupSchedulesReport(const Context& context) {
    std::string text = kHead;
    for (int g = 0; g < sched::kGroups; ++g) {
        // The group index is itself the owner key. Both lookups must succeed, otherwise the group
        // is left out, heading included.
        const CMapWordToOb* days = sched::DayMapOf(context.doc, static_cast<uint16_t>(g));
        if (days == nullptr || sched::GroupMapOf(context.doc, g) == nullptr) {
            continue;
        }
        text += mor::Format("============================TIME SCHEDULE GROUP %-2u"
                            "=============================\r\n\r\n",
                            unsigned(g + 1));
        text += "DAY        EVENT 1    EVENT 2    EVENT 3    EVENT 4    EVENT 5    EVENT 6\r\n"
                "_________  _________  _________  _________  _________  _________  _________"
                "\r\n\r\n";
        for (const int day : kDayOrder) {
            text += GroupDayRow(*days, day);
        }
        text += "\r\n=============================HOLIDAYS SCHEDULE"
                "=================================\r\n\r\n";
        text += kHolidayHeads;
        text += "_________  _____ _____ _____ _____ _____ _____ _____ _____ _____ _____ \r\n\r\n";
        for (int x = 0; x < sched::kHolidays; ++x) {
            text += HolidayRow(*days, x);
        }
        text += kScheduleClose;
    }
    return text;
}

// Writes the camera schedules from context.sitePage on and leaves in it the key where the next
// call should start. Calling again with the same context therefore moves on through the cameras,
// and after the last one it begins again.
std::string SiteSchedulesReport(Context& context) {
    std::string text = kHead;
    const int macros = context.doc.m_Macros.GetCount();
    // Camera n has owner key 1000 + n, so the last key is the camera count plus 999: 16 cameras
    // end at 1015.
    const int last = std::min(context.cameraCount, CLocatorDoc::kSiteKeys) + 999;
    // A page kept from an earlier call may lie beyond the end if there are fewer cameras now; it
    // then restarts. With no cameras the last key is 999, the loop does not run and the heading
    // alone is returned.
    if (context.sitePage < kFirstSitePage || context.sitePage > last) {
        context.sitePage = kFirstSitePage;
    }
    for (int i = context.sitePage; i <= last; ++i) {
        const CMapWordToOb* days = sched::DayMapOf(context.doc, static_cast<uint16_t>(i));
        // Schedules whose camera no longer has a site are passed over. The subtraction turns the
        // owner key back into the camera key.
        if (days != nullptr && context.doc.m_Cameras.Get(static_cast<uint16_t>(i - 1000))) {
            const unsigned camera = static_cast<unsigned>(i - 1000);
            text += mor::Format("============================TIME SCHEDULE SITE %-3u"
                                "=============================\r\n\r\n",
                                camera);
            text += "DAY        FCTN/MCRO  EVENT 1  EVENT 2  EVENT 3  EVENT 4  EVENT 5  EVENT 6\r\n"
                    "_________  _________  _______  _______  _______  _______  _______  _______"
                    "\r\n\r\n";
            for (const int day : kDayOrder) {
                text += SiteDayRow(*days, day, macros);
            }
            text += mor::Format("\r\n=============================HOLIDAYS SCHEDULE SITE %-3u"
                                "========================\r\n\r\n",
                                camera);
            text += kHolidayHeads;
            text += "_________  _____ _____ _____ _____ _____ _____ _____ _____ _____ _____"
                    "\r\n\r\n";
            for (int x = 0; x < sched::kHolidays; ++x) {
                text += HolidayRow(*days, x);
            }
            text += kScheduleClose;
        }
        // Tested after a whole camera block, so a block is not split and a page may run past the
        // limit by part of one.
        if (text.size() > kSitePageChars) {
            // The next page opens with this camera again.
            context.sitePage = i;
            return text;
        }
    }
    // The end was reached, so the next call opens with the first camera.
    context.sitePage = kFirstSitePage;
    return text;
}

// The callback is optional. Without it a repair is still made, it just leaves no event.
void Event(Context& context, const std::string& text) {
    if (context.addEvent) {
        context.addEvent(text);
    }
}

// Lists the monitors a user may see: a supervisor gets each one numbered 1 or higher, another user
// those whose number is in m_Monitors. The rights are keyed by the plain decimal text of the
// number.
void MonitorList(std::string& text, const CUserSetup& user, bool supervisor, Context& context,
                 std::optional<Area> area) {
    int count = 0;
    for (CObject* object : context.doc.m_MonitorScreen) {
        auto* monitor = dynamic_cast<CMonitorSite*>(object);
        if (monitor == nullptr || monitor->m_Word2 < 1) {
            continue;
        }
        if (!supervisor && !user.m_Monitors.Contains(std::to_string(monitor->m_Word2))) {
            continue;
        }
        // Monitors are shared between users, so once a supervisor's pass has moved one to the
        // edge, later passes find it inside and leave it.
        if (supervisor && context.level == 2 && area) {
            KeepSiteOnMap(*monitor, *area, context);
        }
        // The count stands at 14 after fourteen numbers, so the fifteenth ends the line and the
        // next one starts with a fresh indent.
        if (count >= 14) {
            text += mor::Format("%-5u\r\n", unsigned(monitor->m_Word2));
            count = 0;
        } else {
            if (count == 0) {
                text += "     ";
            }
            text += mor::Format("%-5u", unsigned(monitor->m_Word2));
            ++count;
        }
    }
}

// At level 2: every camera right of `user` whose camera has no site goes.
void DropLostCameras(CUserSetup& user, Context& context) {
    // The keys are collected first and removed afterwards, because removing from m_Cameras while
    // walking it would disturb the walk.
    std::vector<std::string> lost;
    for (const auto& [key, value] : user.m_Cameras) {
        const std::string text(key);
        // Accepts one to five decimal digits, which keeps std::stoul from throwing on other text.
        // A key that fails becomes 0x10000 and so counts as lost.
        const bool digits =
            !text.empty() && text.size() <= 5 &&
            std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        const unsigned long number = digits ? std::stoul(text) : 0x10000;
        // The range test must come before the cast: 65537 would otherwise wrap to 1 and be taken
        // for camera 1.
        if (number > 0xFFFF ||
            context.doc.m_Cameras.Get(static_cast<uint16_t>(number)) == nullptr) {
            lost.push_back(text);
        }
    }
    for (const std::string& key : lost) {
        user.m_Cameras.RemoveKey(key);
        Event(context, "Camera " + key + " Deleted");
        context.doc.SetModifiedFlag(TRUE);
    }
}

// Writes a block per user with maps, sites, monitors and levels. At level 2 it also repairs during
// the walk: supervisors are granted missing maps and cameras, rights to lost cameras are dropped,
// and sites outside their map picture are moved. Camera sites without a camera are collected in
// `erase`, since the plan lists being walked must not change here.
std::string UsersReport(Context& context, std::vector<CSite*>& erase) {
    std::string text = kHead;
    text += "===================================== USERS =====================================\r\n";
    CLocatorDoc& doc = context.doc;
    const bool repair = context.level == 2;
    // Sites already marked to go are not seen again by the next users.
    std::set<const CSite*> erased;
    // Gives the picture size of the plan "monitormap". Without that plan or without the mapArea
    // callback there is no size, and the monitors keep their places.
    const auto monitorArea = [&]() -> std::optional<Area> {
        const auto* plan = dynamic_cast<const CSite*>(doc.m_Plans.Get("monitormap"));
        return plan && context.mapArea ? context.mapArea(plan->m_String1) : std::nullopt;
    };
    for (const auto& [fullName, object] : doc.m_Users) {
        auto* user = dynamic_cast<CUserSetup*>(object);
        if (user == nullptr) {
            continue;
        }
        // This one right makes a supervisor, for whom all named maps and their cameras are listed
        // whatever the other rights say.
        const bool supervisor = user->m_Rights.Contains("Program Button");
        bool droppedLost = false;
        text += "\r\nUSER NAME:  " + mor::Format("%-15.13s", user->m_String1.c_str()) +
                "USER FULL NAME:  " + mor::Format("%-32.30s", fullName.c_str());
        if (supervisor) {
            text += "\r\n\r\nUSER IS A SUPERVISOR";
        }
        text += "\r\n\r\nUSER MAP(S) AND SITE(S): ";
        for (const auto& [key, planObject] : doc.m_Plans) {
            const auto* named = dynamic_cast<const CSite*>(planObject);
            if (named == nullptr) {
                continue;
            }
            const std::string name = named->m_String2;
            // Another user's missing map is skipped. For a supervisor the map is listed in any
            // case, and the right itself is added at level 2.
            if (!user->m_Maps.Contains(name)) {
                if (!supervisor) {
                    continue;
                }
                if (repair) {
                    user->m_Maps.SetAt(name, name);
                    doc.SetModifiedFlag(TRUE);
                    Event(context, "Map " + name + " Granted to the User " + user->m_String1);
                }
            }
            auto* plan = dynamic_cast<CPlan*>(planObject);
            // Comes after the grant, so a supervisor also receives the right to "monitormap",
            // although that plan is not listed among the maps.
            if (name == "monitormap" || plan == nullptr) {
                continue;
            }
            text += "\r\n     MAP:  " + mor::Format("%-32.30s\r\n", name.c_str());
            int counter = 0;
            // A size exists only for a supervisor at level 2; in other cases no site of the map is
            // moved.
            const std::optional<Area> area = supervisor && repair && context.mapArea
                                                 ? context.mapArea(plan->m_String1)
                                                 : std::nullopt;
            for (CObject* siteObject : plan->m_SiteList) {
                auto* site = dynamic_cast<CSite*>(siteObject);
                if (site == nullptr || erased.count(site) != 0) {
                    continue;
                }
                // Done before the camera test below, so alarms and other sites on the map are
                // moved as well.
                if (area) {
                    KeepSiteOnMap(*site, *area, context);
                }
                const std::string number = std::to_string(site->m_Word2);
                // Rights are keyed by the number without leading zeros: camera 7 is looked up as
                // "7", though the report prints "007".
                if (IsCamera(site) && (supervisor || user->m_Cameras.Contains(number))) {
                    SiteEntry(text, counter, site->m_Word2, "CMR  ");
                    const auto* dome = dynamic_cast<const CPTZCmraSite*>(site);
                    // The macro is stored one higher, and 0 and 1 print nothing: a word of 4 adds
                    // "003 /MCR ". It is an entry of its own and takes one of the seven places on
                    // the line.
                    if (dome != nullptr && dome->GetWord(0) > 1) {
                        SiteEntry(text, counter, dome->GetWord(0) - 1u, "/MCR ");
                    }
                    // A plan can still hold a camera site whose number has no entry in m_Cameras.
                    // Such a site is tagged " D" from level 1 on and removed at level 2.
                    const bool exists = doc.m_Cameras.Get(site->m_Word2) != nullptr;
                    if (context.level > 0 && !exists) {
                        text += " D";
                        if (repair) {
                            Event(context, "Camera " + number + " Deleted");
                            user->m_Cameras.RemoveKey(number);
                            // The site stays in the plan until Write erases it, so it is
                            // remembered here; otherwise the next user would list it and add it to
                            // `erase` a second time.
                            erased.insert(site);
                            erase.push_back(site);
                        }
                    } else if (exists && supervisor && repair &&
                               !user->m_Cameras.Contains(number)) {
                        // Reached for a supervisor at level 2 when the camera exists but the right
                        // to it is missing.
                        user->m_Cameras.SetAt(number, number);
                        Event(context, "Access to Camera " + number + " Granted to the User " +
                                           user->m_String1);
                        doc.SetModifiedFlag(TRUE);
                    }
                }
                // The cameras do not change during the walk: one look per user does.
                if (repair && !droppedLost) {
                    DropLostCameras(*user, context);
                    droppedLost = true;
                }
            }
            text += "\r\n";
        }
        text += "\r\n\r\nUSER MONITOR(S): \r\n";
        MonitorList(text, *user, supervisor, context, repair ? monitorArea() : std::nullopt);
        text += mor::Format("\r\n\r\nUSER SHUNT LEVEL:   %u\r\n\r\nUSER ACKN. LEVEL:   %u",
                            unsigned(user->m_Word2), unsigned(user->m_Word1));
        text += "\r\n\r\n================================================================="
                "================\r\n";
    }
    return text +
           "=================================================================================";
}

} // namespace

// Runs the builder for `kind` and then erases what it collected. An unknown kind leaves the text
// unset, which differs from a report that has a heading and no rows.
std::optional<std::string> Write(int kind, Context& context) {
    // Stays empty below level 2 and for the receiver and schedule reports; EraseSites is called
    // with it in any case.
    std::vector<CSite*> erase;
    std::optional<std::string> text;
    switch (kind) {
    case Alarms:
        text = AlarmsReport(context, erase);
        break;
    case Sites:
        text = SitesReport(context, erase);
        break;
    case PtzReceivers:
        text = PtzReceiversReport(context);
        break;
    case GroupSchedules:
        text = GroupSchedulesReport(context);
        break;
    case Users:
        text = UsersReport(context, erase);
        break;
    case SiteSchedules:
        text = SiteSchedulesReport(context);
        break;
    default:
        break;
    }
    // The rows are written: now the wrong sites can go.
    context.doc.EraseSites(erase);
    return text;
}

} // namespace SystemReport

namespace SystemReport {

// Each event takes 11 characters, either dashes or a time with "Arm" or "Sht", so the six columns
// line up. A day without a record gets six dashed events.
std::string GroupDayRow(const CMapWordToOb& dayMap, int dayType) {
    std::string text = DayName(dayType, false);
    const CTimeofDaySchedule* record = sched::DayRecord(dayMap, static_cast<uint16_t>(dayType));
    if (record == nullptr) {
        text += "---------  ---------  ---------  ---------  ---------  ---------";
    } else {
        for (int event = 1; event <= sched::kEvents; ++event) {
            const uint16_t time = sched::EventTime(*record, event);
            if (time == 0) {
                text += "---------  ";
                continue;
            }
            text += TimeText(time) + " " +
                    (sched::EventFunction(*record, event) == 0 ? "Arm " : "Sht ") + " ";
        }
    }
    return text + "\r\n";
}

// The function or macro belongs to the whole day record, so it is printed once in front and the
// events show just their times.
std::string SiteDayRow(const CMapWordToOb& dayMap, int dayType, int macroCount) {
    std::string text = DayName(dayType, true);
    const CTimeofDaySchedule* record = sched::DayRecord(dayMap, static_cast<uint16_t>(dayType));
    if (record == nullptr) {
        text += "---------  -------  -------  -------  -------  -------  -------";
    } else {
        const unsigned function = record->GetWord(sched::kSiteFunctionWord);
        // `macroCount` sets the upper limit: with 3 macros, numbers above 160 and up to kMacroBase
        // + 3 print as macros counted from the base. A number beyond the existing macros is
        // printed in the F form.
        if (function > 160 &&
            function < static_cast<unsigned>(sched::kMacroBase + 1 + macroCount)) {
            text += mor::Format("M%-3u       ", function - sched::kMacroBase);
        } else {
            text += mor::Format("F%-3u       ", function);
        }
        for (int event = 1; event <= sched::kEvents; ++event) {
            const uint16_t time = sched::EventTime(*record, event);
            text += time == 0 ? std::string("-------  ") : TimeText(time) + "    ";
        }
    }
    return text + "\r\n";
}

// `holiday` counts from 0, but the heading and the date keys use one more. Dates are found by
// trying all 12 times 31 month and day pairs, so they come out in calendar order.
std::string HolidayRow(const CMapWordToOb& dayMap, int holiday) {
    std::string text = mor::Format("HOLIDAY %u  ", unsigned(holiday + 1));
    int dates = 0;
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= 31; ++day) {
            if (dayMap.Get(sched::HolidayDateKey(holiday + 1, month, day)) == nullptr) {
                continue;
            }
            text += mor::Format("%u/%u ", unsigned(month), unsigned(day));
            // One blank for a one-digit month and one for a one-digit day bring each date to six
            // characters: "3/5" takes as much room as "12/25 ".
            text += month < 10 ? " " : "";
            text += day < 10 ? " " : "";
            ++dates;
        }
    }
    // Fills up to ten places. With more than ten dates nothing is added and the row simply runs
    // longer.
    for (; dates < 10; ++dates) {
        text += "----- ";
    }
    return text + "\r\n";
}

// The caller keeps `counter` and sets it to 0 for each map. It counts the entries already on the
// line: the first writes the heading, and the seventh, arriving at 6, ends the line and resets the
// counter, so the next entry writes the heading again.
void SiteEntry(std::string& text, int& counter, unsigned number, const char* suffix) {
    if (counter >= 6) {
        counter = 0;
        text += mor::Format("%-4.3u", number) + suffix + "\r\n";
        return;
    }
    if (counter == 0) {
        text += "     SITE(S) ON MAP:  ";
    }
    ++counter;
    text += mor::Format("%-4.3u", number) + suffix;
}

// Compares with the right and lower edges alone, and a site exactly on an edge counts as inside.
// In an area of 640 by 480, a site at 700, 100 moves to 640, 100.
bool KeepSiteOnMap(CSite& site, Area area, Context& context) {
    CPoint at = site.m_Location;
    if (at.x <= area.width && at.y <= area.height) {
        return false;
    }
    // Each coordinate is limited by itself, so the one that was inside keeps its value. The
    // document is then marked as modified and an event recorded.
    site.m_Location = CPoint(std::min<int>(at.x, area.width), std::min<int>(at.y, area.height));
    context.doc.SetModifiedFlag(TRUE);
    Event(context, mor::Format("Site %u Shifted", unsigned(site.m_Word2)));
    return true;
}

} // namespace SystemReport
