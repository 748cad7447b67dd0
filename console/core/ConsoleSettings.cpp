/*
 * Gives the console's settings as typed values from the registry store, each getter carrying the
 * section, the entry name and the default in one place. Nothing is kept here between calls: a
 * getter asks the store again each time. Integers pass through one helper, and the data file texts
 * with a built-in default through another, which also replaces a stored empty text. A few write
 * methods put values back, and the function at the end turns the long log setting into an
 * application flag.
 */
#include "ConsoleSettings.h"

#include "AppFlags.h"
#include "BuildRole.h"
#include "CLogEntry.h"

namespace {

constexpr const char* kSettings = "Settings";
// The section name is passed to the store exactly as spelled, so each getter keeps to the spelling
// it was given.
constexpr const char* kSettingsLower = "settings";
constexpr const char* kDataFile = "datafile";

} // namespace

ConsoleSettings::ConsoleSettings()
    : ConsoleSettings(mor::win::RegistryStore::Instance(), ProfileKey()) {}

// The default constructor comes through here too, with the shared store and the program's own key;
// given another store or key, all reads and writes of this object go there instead.
ConsoleSettings::ConsoleSettings(mor::win::RegistryStore& store, std::string key)
    : m_store(store), m_key(std::move(key)) {}

std::string ConsoleSettings::ProfileKey() {
    return std::string(ConsoleRegistryKey()) + "\\" + kApplicationName;
}

int ConsoleSettings::Int(const char* section, const char* entry, int defaultValue) const {
    return m_store.GetInt(m_key, section, entry, defaultValue);
}

// An entry that is missing and one that is stored empty give the same result: the store is asked
// with an empty default, and an empty answer is then replaced. A path can therefore not be
// switched off by storing an empty text.
std::string ConsoleSettings::DataFileValue(const char* entry, const char* defaultValue) const {
    std::string value = m_store.GetString(m_key, kDataFile, entry, "");
    return value.empty() ? std::string(defaultValue) : value;
}

int ConsoleSettings::TopbarHeight() const {
    return Int(kSettings, "Topbarheight", 79);
}
int ConsoleSettings::PTArrowKeysSpeedUpdate() const {
    return Int(kSettings, "PTArrowKeysSpeedUpdate", 1);
}
int ConsoleSettings::MacroDelay() const {
    return Int(kSettings, "macrodelay", 3);
}
int ConsoleSettings::SerialIdleSleepMs() const {
    return Int(kSettingsLower, "sleep", 1);
}
// Reads the same entry as SerialIdleSleepMs, with another default: without the entry the two give
// 1000 and 1, but a stored 50 makes both 50.
int ConsoleSettings::MasterSerialOpenDelayMs() const {
    return Int(kSettingsLower, "sleep", 1000);
}
int ConsoleSettings::DateDelayMs() const {
    return Int(kSettingsLower, "datedelay", 1500);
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
// The default of -1 lets a caller tell a missing entry from a stored 0.
int ConsoleSettings::ClearAlarmTime() const {
    return Int(kSettings, "ClearAlarmTime", -1);
}
int ConsoleSettings::MoveVideoOnAlarm() const {
    return Int(kSettings, "movevideoonalarm", 0);
}
int ConsoleSettings::PauseBlink() const {
    return Int(kSettingsLower, "pauseblink", 2);
}
int ConsoleSettings::BrightnessRange() const {
    return Int(kSettings, "BrightnessRange", 63);
}
int ConsoleSettings::VornInputs() const {
    return Int(kSettings, "VornInputs", 16);
}
int ConsoleSettings::GridWidth() const {
    return Int(kSettings, "gridwidth", 4);
}
int ConsoleSettings::UseOutsideCaptureDisplay() const {
    return Int(kSettings, "UseOutsideCaptureDisplay", 0);
}
int ConsoleSettings::MaskDelay() const {
    return Int(kSettings, "MaskDelay", 0);
}
int ConsoleSettings::Contrast() const {
    return Int(kSettings, "Contrast", 0);
}
int ConsoleSettings::Hue() const {
    return Int(kSettings, "Hue", 0);
}
int ConsoleSettings::Saturation() const {
    return Int(kSettings, "Saturation", 0);
}
int ConsoleSettings::Sharpness() const {
    return Int(kSettings, "Sharpness", 0);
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
std::string ConsoleSettings::GraphicsFolder() const {
    return DataFileValue("graphics", "c:\\korvan32\\graphics\\");
}
std::string ConsoleSettings::UserLogFolder() const {
    return DataFileValue("userlog", "c:\\korvan32\\users");
}
// Read past DataFileValue because there is no built-in default: empty is a valid answer here and
// means that nothing was set.
std::string ConsoleSettings::FullLogFile() const {
    return m_store.GetString(m_key, kDataFile, "fullogfile", "");
}
// The comparison is exact, so "yes" or "YES" leaves the long log off.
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

// Stores what the getters return now, which turns a default into an explicit entry: without
// "macrodelay" the getter gives 3, and 3 is written. From then on a changed default in the getter
// no longer reaches that machine.
mor::Result<void> ConsoleSettings::WriteBackStartupValues() {
    auto speed =
        m_store.WriteInt(m_key, kSettings, "PTArrowKeysSpeedUpdate", PTArrowKeysSpeedUpdate());
    auto delay = m_store.WriteInt(m_key, kSettings, "macrodelay", MacroDelay());
    // Both writes are tried even when the first one fails; the first failure is the one reported.
    return !speed.ok() ? speed : delay;
}

mor::Result<void> ConsoleSettings::WriteVornInputs(int inputs) {
    return m_store.WriteInt(m_key, kSettings, "VornInputs", inputs);
}

mor::Result<void> ConsoleSettings::WriteUseOutsideCaptureDisplay(int value) {
    return m_store.WriteInt(m_key, kSettings, "UseOutsideCaptureDisplay", value);
}

void InitLongLogSwitch(const ConsoleSettings& settings) {
    // The flag is on before either message is logged and goes off only after the "Disabling" one,
    // so both messages are written with the long log enabled.
    SetAppFlags(AppFlag::LongLog);
    if (settings.LongLogRequested()) {
        CLogEntry("Enabling longlogfile");
    } else {
        CLogEntry("Disabling longlogfile");
        ClearAppFlags(AppFlag::LongLog);
    }
}
