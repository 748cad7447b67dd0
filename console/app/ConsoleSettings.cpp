/*
 * Reads the console's settings from the registry store under one profile key and gives each entry
 * its default and, where needed, its limits. The getters go through a few shared readers: plain
 * integers come back as stored, limited ones are clamped with a warning, and empty data file
 * strings give way to a default. Values are fetched from the store on each call, so nothing is
 * cached here. A few methods write entries back, and a free function at the end sets the long log
 * switch from these settings.
 */
#include "ConsoleSettings.h"

#include "AppFlags.h"
#include "BuildRole.h"
#include "CLogEntry.h"

#include "platform/base/Format.h"
#include "platform/win/Warning.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace {

constexpr const char* kSettings = "Settings";
constexpr const char* kSettingsLower = "settings";
constexpr const char* kDataFile = "datafile";
// The capture card's video adjustments run from 0 to 63.
constexpr int kCardAdjustmentMax = 63;

// True the first time `what` is asked about. The serial thread reads its settings on every
// pass, so a value out of range is reported once, not once a millisecond. Never destroyed, so
// a thread that reads settings during exit never finds it gone.
bool FirstReportOf(std::string what) {
    // The set and its lock are shared by all ConsoleSettings objects. insert reports true in
    // .second only for a new string, which makes the test and the entry one step under the lock.
    static auto* lock = new std::mutex;
    static auto* reported = new std::set<std::string>;
    std::lock_guard guard(*lock);
    return reported->insert(std::move(what)).second;
}

} // namespace

ConsoleSettings::ConsoleSettings()
    : ConsoleSettings(mor::win::RegistryStore::Instance(), ProfileKey()) {}

ConsoleSettings::ConsoleSettings(mor::win::RegistryStore& store, std::string key)
    : m_store(store), m_key(std::move(key)) {}

std::string ConsoleSettings::ProfileKey() {
    return std::string(ConsoleRegistryKey()) + "\\" + kApplicationName;
}

int ConsoleSettings::Int(const char* section, const char* entry, int defaultValue) const {
    return m_store.GetInt(m_key, section, entry, defaultValue);
}

// A Topbarheight of 700 is outside 40 to 600, so 600 is returned and a warning is logged. The
// stored value is left as it is.
int ConsoleSettings::IntInRange(const char* section, const char* entry, int defaultValue, int low,
                                int high) const {
    const int read = Int(section, entry, defaultValue);
    const int used = std::clamp(read, low, high);
    // The store's path, the key, the entry and the value together identify a report, so a
    // different bad value is reported again. Lower case makes two spellings of one entry count as
    // the same.
    if (used != read &&
        FirstReportOf(mor::Format("%s\n%s\n%s\n%d", m_store.path().c_str(), m_key.c_str(),
                                  mor::ToLowerAscii(entry).c_str(), read))) {
        const std::string line =
            mor::Format("Profile value \"%s\" %d is outside %d to %d; %d is used", entry, read, low,
                        high, used);
        CLogEntry{line};
        mor::win::ReportWarning(line);
    }
    return used;
}

// An empty stored string counts as missing, so an entry cannot be used to set an empty path.
std::string ConsoleSettings::DataFileValue(const char* entry, const char* defaultValue) const {
    std::string value = m_store.GetString(m_key, kDataFile, entry, "");
    return value.empty() ? std::string(defaultValue) : value;
}

int ConsoleSettings::TopbarHeight() const {
    return IntInRange(kSettings, "Topbarheight", 79, 40, 600);
}
int ConsoleSettings::PTArrowKeysSpeedUpdate() const {
    return Int(kSettings, "PTArrowKeysSpeedUpdate", 1);
}
int ConsoleSettings::MacroDelay() const {
    return IntInRange(kSettings, "macrodelay", 3, 0, 100);
}
// Shares the "sleep" entry with MasterSerialOpenDelayMs, under another default and other limits. A
// stored 5000 gives 100 here and 5000 there, so changing the entry affects both.
int ConsoleSettings::SerialIdleSleepMs() const {
    return IntInRange(kSettingsLower, "sleep", 1, 1, 100);
}
int ConsoleSettings::MasterSerialOpenDelayMs() const {
    return IntInRange(kSettingsLower, "sleep", 1000, 0, 10000);
}
int ConsoleSettings::DateDelayMs() const {
    return IntInRange(kSettingsLower, "datedelay", 1500, 100, 10000);
}
int ConsoleSettings::Download() const {
    return Int(kSettingsLower, "download", 0);
}
int ConsoleSettings::LinkIsFine() const {
    return Int(kSettingsLower, "linkisfine", 0);
}
int ConsoleSettings::AlarmDiag() const {
    return Int(kSettingsLower, "alarmdiag", 0);
}
// The default of -1 keeps a missing entry distinct from a stored 0.
int ConsoleSettings::ClearAlarmTime() const {
    return Int(kSettings, "ClearAlarmTime", -1);
}
int ConsoleSettings::MoveVideoOnAlarm() const {
    return Int(kSettings, "movevideoonalarm", 0);
}
int ConsoleSettings::PauseBlink() const {
    return IntInRange(kSettingsLower, "pauseblink", 2, 0, 30);
}
// The lower limit of 1 means the result is never 0, whatever is stored.
int ConsoleSettings::BrightnessRange() const {
    return IntInRange(kSettings, "BrightnessRange", 63, 1, 63);
}
int ConsoleSettings::VornInputs() const {
    return IntInRange(kSettings, "VornInputs", 16, 1, 256);
}
int ConsoleSettings::GridWidth() const {
    return IntInRange(kSettings, "gridwidth", 4, 0, 200);
}
int ConsoleSettings::UseOutsideCaptureDisplay() const {
    return Int(kSettings, "UseOutsideCaptureDisplay", 0);
}
int ConsoleSettings::MaskDelay() const {
    return IntInRange(kSettings, "MaskDelay", 0, 0, 32767);
}
int ConsoleSettings::Contrast() const {
    return IntInRange(kSettings, "Contrast", 0, 0, kCardAdjustmentMax);
}
int ConsoleSettings::Hue() const {
    return IntInRange(kSettings, "Hue", 0, 0, kCardAdjustmentMax);
}
int ConsoleSettings::Saturation() const {
    return IntInRange(kSettings, "Saturation", 0, 0, kCardAdjustmentMax);
}
int ConsoleSettings::Sharpness() const {
    return IntInRange(kSettings, "Sharpness", 0, 0, kCardAdjustmentMax);
}

std::string ConsoleSettings::DataFilePath() const {
    return DataFileValue("datafile", "c:\\korvan32\\data\\kor.2nd");
}
std::string ConsoleSettings::UserFilePath() const {
    return DataFileValue("userfile", "c:\\korvan32\\data\\kor.1st");
}
std::string ConsoleSettings::ThirdFilePath() const {
    return DataFileValue("3rdfile", "c:\\korvan32\\data\\kor.3rd");
}
std::string ConsoleSettings::ResourceRelease() const {
    return DataFileValue("resourcerelease", "resdll.dll");
}
// The default ends in a backslash, while the one of UserLogFolder does not. Values are returned as
// stored, with no separator added or removed.
std::string ConsoleSettings::GraphicsFolder() const {
    return DataFileValue("graphics", "c:\\korvan32\\graphics\\");
}
std::string ConsoleSettings::UserLogFolder() const {
    return DataFileValue("userlog", "c:\\korvan32\\users");
}
std::string ConsoleSettings::FullLogFile() const {
    return m_store.GetString(m_key, kDataFile, "fullogfile", "");
}
// The comparison is exact: "yes" or "YES" leaves the long log off.
bool ConsoleSettings::LongLogRequested() const {
    return FullLogFile() == "Yes";
}

int ConsoleSettings::StatusAlarm() const {
    return Int("StatusAlarm", "StatusAlarm", 0);
}
int ConsoleSettings::TestSitesMaps() const {
    return Int("TestSitesMaps", "TestSitesMaps", 0);
}
std::string ConsoleSettings::LargeFile() const {
    return m_store.GetString(m_key, "StillFiles", "LargeFile", "");
}
std::string ConsoleSettings::SmallFile() const {
    return m_store.GetString(m_key, "StillFiles", "SmallFile", "");
}

// Writes the two entries with the values just read, so that a missing one appears in the registry
// with its default.
mor::Result<void> ConsoleSettings::WriteBackStartupValues() {
    // The value as read: a macrodelay out of range is used within its range, not rewritten.
    auto speed =
        m_store.WriteInt(m_key, kSettings, "PTArrowKeysSpeedUpdate", PTArrowKeysSpeedUpdate());
    MacroDelay(); // reports a value out of range
    auto delay = m_store.WriteInt(m_key, kSettings, "macrodelay", Int(kSettings, "macrodelay", 3));
    // Both writes have been tried by now; if both failed, the first error is the one returned.
    return !speed.ok() ? speed : delay;
}

// Stored without a check; VornInputs applies its limits of 1 to 256 at the next read.
mor::Result<void> ConsoleSettings::WriteVornInputs(int inputs) {
    return m_store.WriteInt(m_key, kSettings, "VornInputs", inputs);
}

mor::Result<void> ConsoleSettings::WriteUseOutsideCaptureDisplay(int value) {
    return m_store.WriteInt(m_key, kSettings, "UseOutsideCaptureDisplay", value);
}

void InitLongLogSwitch(const ConsoleSettings& settings) {
    // The flag is set before either entry is logged and cleared only after the second, so both
    // messages are logged with the switch on.
    SetAppFlags(AppFlag::LongLog);
    if (settings.LongLogRequested()) {
        CLogEntry("Enabling longlogfile");
    } else {
        CLogEntry("Disabling longlogfile");
        ClearAppFlags(AppFlag::LongLog);
    }
}
