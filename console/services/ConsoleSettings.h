#pragma once
// The console's profile settings: every value it reads, declared once below with its section,
// entry and default (and, for a number used as a count or a time, the range it is used in),
// and read with one call: Settings().Get(Profile::TopbarHeight).
//
// Where the values live: the store's key is the build's registry key followed by the
// framework's application name, "<registry key>\Mor3" (so "Morvest - 32-bit Korvane\Mor3" for
// a standalone console), as the profile of a framework application sits below its registry
// key; the sections ("Settings", "datafile", "StatusAlarm", "TestSitesMaps", "StillFiles")
// lie below that. Names compare without regard to case: "Settings" and "settings" are one.
//
// The data-file defaults are the system's Windows paths; WinPath maps them where a file is
// opened.

#include "platform/base/Result.h"
#include "platform/win/RegistryStore.h"

#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

// A number in the profile. One read outside [low, high] is used as the nearest bound, and a
// line saying so (the setting, the value read and the value used) goes to the log and the
// warnings, once per value read. A flag or an hour is compared, never counted with: it keeps
// the whole range and takes any value.
struct Setting {
    const char* section;
    const char* entry;
    int defaultValue;
    int low = std::numeric_limits<int>::min();
    int high = std::numeric_limits<int>::max();
};

// A text in the profile; an empty value takes the default.
struct TextSetting {
    const char* section;
    const char* entry;
    const char* defaultValue;
};

namespace Profile {

// The capture card's video adjustments run from 0 to 63.
inline constexpr int kCardAdjustmentMax = 63;

inline constexpr Setting TopbarHeight{"Settings", "Topbarheight", 79, 40, 600}; // pixels
inline constexpr Setting PTArrowKeysSpeedUpdate{"Settings", "PTArrowKeysSpeedUpdate", 1};
// Filler commands after a macro command.
inline constexpr Setting MacroDelay{"Settings", "macrodelay", 3, 0, 100};
// The serial thread's pause when nothing comes or waits, and the master's pause before its
// link opens: one entry, two defaults.
inline constexpr Setting SerialIdleSleepMs{"settings", "sleep", 1, 1, 100};
inline constexpr Setting MasterSerialOpenDelayMs{"settings", "sleep", 1000, 0, 10000};
inline constexpr Setting DateDelayMs{"settings", "datedelay", 1500, 100, 10000};
// Download commands are allowed when not 0.
inline constexpr Setting Download{"settings", "download", 0};
inline constexpr Setting LinkIsFine{"settings", "linkisfine", 0};
inline constexpr Setting AlarmDiag{"settings", "alarmdiag", 0};
// The hour (0-23) at which all alarms are cleared; -1 never.
inline constexpr Setting ClearAlarmTime{"Settings", "ClearAlarmTime", -1};
// Not 0: a time schedule shunts a group's active points too.
inline constexpr Setting ShuntActiveAlarm{"Settings", "ShuntActiveAlarm", 0};
inline constexpr Setting MoveVideoOnAlarm{"Settings", "movevideoonalarm", 0};
inline constexpr Setting PauseBlink{"settings", "pauseblink", 2, 0, 30}; // blink cycles
// The card's top brightness value.
inline constexpr Setting BrightnessRange{"Settings", "BrightnessRange", 63, 1, 63};
// The DirectShow builds' "Brightness" reads the device's standard back instead of the dialog.
inline constexpr Setting ShowVideoSetup{"Settings", "ShowVideoSetup", 0};
inline constexpr Setting VornInputs{"Settings", "VornInputs", 16, 1, 256}; // of a recorder
inline constexpr Setting GridWidth{"Settings", "gridwidth", 4, 0, 200};    // pixels
inline constexpr Setting UseOutsideCaptureDisplay{"Settings", "UseOutsideCaptureDisplay", 0};
// The card's adjustments: not applied when 0.
inline constexpr Setting MaskDelay{"Settings", "MaskDelay", 0, 0, 32767};
inline constexpr Setting Contrast{"Settings", "Contrast", 0, 0, kCardAdjustmentMax};
inline constexpr Setting Hue{"Settings", "Hue", 0, 0, kCardAdjustmentMax};
inline constexpr Setting Saturation{"Settings", "Saturation", 0, 0, kCardAdjustmentMax};
inline constexpr Setting Sharpness{"Settings", "Sharpness", 0, 0, kCardAdjustmentMax};
// The stations a slave or master is set up for; the About box replaces a value above 20.
inline constexpr Setting NumberOfClients{"Settings", "NumberOfClients", 4};
inline constexpr Setting StatusAlarm{"StatusAlarm", "StatusAlarm", 0};
inline constexpr Setting TestSitesMaps{"TestSitesMaps", "TestSitesMaps", 0};
// The system report's check of the data: 0 none, 1 mark, 2 repair (programming mode only).
inline constexpr Setting DataTest{"MonitorSize", "DataTest", 0, 0, 2};
// The height of the report's printer font, in printer units.
inline constexpr Setting PrinterResolution{"PrinterSetup", "Resolution", 40, 1, 1000};

inline constexpr TextSetting DataFilePath{"datafile", "datafile", "c:\\korvan32\\data\\kor.2nd"};
inline constexpr TextSetting UserFilePath{"datafile", "userfile", "c:\\korvan32\\data\\kor.1st"};
inline constexpr TextSetting ThirdFilePath{"datafile", "3rdfile", "c:\\korvan32\\data\\kor.3rd"};
inline constexpr TextSetting ResourceRelease{"datafile", "resourcerelease", "resdll.dll"};
inline constexpr TextSetting GraphicsFolder{"datafile", "graphics", "c:\\korvan32\\graphics\\"};
inline constexpr TextSetting UserLogFolder{"datafile", "userlog", "c:\\korvan32\\users"};
// "Yes" switches the long log on at start.
inline constexpr TextSetting FullLogFile{"datafile", "fullogfile", ""};
inline constexpr TextSetting LargeFile{"StillFiles", "LargeFile", ""};
inline constexpr TextSetting SmallFile{"StillFiles", "SmallFile", ""};
// The wave files of the system sounds the console plays.
inline constexpr TextSetting AlarmsSound{"Sounds", "alarms", "c:\\korvan32\\sounds\\alarms.wav"};
inline constexpr TextSetting ExclamationSound{"Sounds", "exclamation",
                                              "c:\\korvan32\\sounds\\exclamation.wav"};
// Where the DirectShow builds take their video: "auto", "v4l2", "synthetic" or a device path.
inline constexpr TextSetting CaptureSource{"Settings", "CaptureSource", "auto"};
// Slave builds: the machine's name in the About box.
inline constexpr TextSetting MachineName{"Machine Name", "Own Name", ""};

} // namespace Profile

class ConsoleSettings {
public:
    // This build's settings in the process-wide store.
    ConsoleSettings();
    ConsoleSettings(mor::win::RegistryStore& store, std::string key);

    // "<ConsoleRegistryKey()>\Mor3".
    static std::string ProfileKey();
    static constexpr const char* kApplicationName = "Mor3";

    const std::string& Key() const { return m_key; }
    mor::win::RegistryStore& Store() const { return m_store; }

    // The value, kept within the setting's range.
    int Get(const Setting& setting) const;
    std::string Get(const TextSetting& setting) const;
    // A text that names a device or a file of this machine ("SerialPorts" "COM1"): its native
    // path, taken once here and held as such to where it is opened. A native path is the
    // bytes the store file holds, read as they are when 1252 cannot hold them (never turned
    // into 1252 and back); one 1252 holds finds a part that lies on disk only as the 1252 bytes
    // of an earlier build as it lies. A Windows path is mapped as WinPath maps it. Empty for
    // an empty text.
    std::filesystem::path GetNativePath(const TextSetting& setting) const;
    mor::Result<void> Write(const Setting& setting, int value);

    // "fullogfile" is exactly "Yes".
    bool LongLogRequested() const;

    // Start-up: reads "PTArrowKeysSpeedUpdate" (1) and "macrodelay" (3) and writes each back
    // as it was read, so both exist in the store afterwards. Both are tried; the first failure
    // is returned.
    mor::Result<void> WriteBackStartupValues();

private:
    // The value as stored, whatever its range.
    int Stored(const Setting& setting) const;

    mor::win::RegistryStore& m_store;
    std::string m_key;
};

// The wave file (a Windows path) of a system sound name, or none for a name without one.
std::optional<std::string> SystemSoundFile(const ConsoleSettings& settings, std::string_view name);

// Start-up switch of the long log: sets AppFlag::LongLog so the next line is written in any
// case, then keeps it and logs "Enabling longlogfile" when "fullogfile" is "Yes", else logs
// "Disabling longlogfile" and clears it.
void InitLongLogSwitch(const ConsoleSettings& settings);
