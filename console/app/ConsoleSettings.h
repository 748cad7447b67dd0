#pragma once
// The console's profile settings: every key it reads, with its section and default, as named
// accessors over the registry store.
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

#include <string>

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

    // Section "Settings". A number outside its range is used as the nearest bound, and a line
    // saying so (the setting, the value read and the value used) goes to the log and the
    // warnings, once per value read. The flags are compared with 0 only and take any value.
    int TopbarHeight() const;             // "Topbarheight", 79, 40-600 pixels
    int PTArrowKeysSpeedUpdate() const;   // "PTArrowKeysSpeedUpdate", 1, a flag
    int MacroDelay() const;               // "macrodelay", 3, 0-100: fillers after a macro command
    int SerialIdleSleepMs() const;        // "sleep", 1, 1-100: the serial thread's idle pause
    int MasterSerialOpenDelayMs() const;  // "sleep", 1000, 0-10000: master, before the link opens
    int DateDelayMs() const;              // "datedelay", 1500, 100-10000
    int Download() const;                 // "download", 0: download commands allowed when not 0
    int LinkIsFine() const;               // "linkisfine", 0, a flag
    int AlarmDiag() const;                // "alarmdiag", 0, a flag
    int ClearAlarmTime() const;           // "ClearAlarmTime", -1: hour 0-23 to clear all alarms
    int MoveVideoOnAlarm() const;         // "movevideoonalarm", 0, a flag
    int PauseBlink() const;               // "pauseblink", 2, 0-30 blink cycles
    int BrightnessRange() const;          // "BrightnessRange", 63, 1-63 (the card's top value)
    int VornInputs() const;               // "VornInputs", 16, 1-256 inputs of a recorder
    int GridWidth() const;                // "gridwidth", 4, 0-200 pixels
    int UseOutsideCaptureDisplay() const; // "UseOutsideCaptureDisplay", 0, a flag
    int MaskDelay() const;                // "MaskDelay", 0 (not applied when 0), 0-32767
    int Contrast() const;                 // "Contrast", 0 (not applied when 0), 0-63
    int Hue() const;                      // "Hue", 0 (not applied when 0), 0-63
    int Saturation() const;               // "Saturation", 0 (not applied when 0), 0-63
    int Sharpness() const;                // "Sharpness", 0 (not applied when 0), 0-63

    // Section "datafile"; an empty value takes the default.
    std::string DataFilePath() const;    // "datafile", "c:\korvan32\data\kor.2nd"
    std::string UserFilePath() const;    // "userfile", "c:\korvan32\data\kor.1st"
    std::string ThirdFilePath() const;   // "3rdfile", "c:\korvan32\data\kor.3rd"
    std::string ResourceRelease() const; // "resourcerelease", "resdll.dll"
    std::string GraphicsFolder() const;  // "graphics", "c:\korvan32\graphics\"
    std::string UserLogFolder() const;   // "userlog", "c:\korvan32\users"
    std::string FullLogFile() const;     // "fullogfile", empty
    bool LongLogRequested() const;       // "fullogfile" is exactly "Yes"

    int StatusAlarm() const;       // section and entry "StatusAlarm", 0
    int TestSitesMaps() const;     // section and entry "TestSitesMaps", 0
    std::string LargeFile() const; // "StillFiles", "LargeFile", empty
    std::string SmallFile() const; // "StillFiles", "SmallFile", empty

    // Start-up: reads "PTArrowKeysSpeedUpdate" (1) and "macrodelay" (3) and writes each back
    // as it was read, so both exist in the store afterwards. Both are tried; the first failure
    // is returned.
    mor::Result<void> WriteBackStartupValues();
    // The recorder setup dialog and the events dialog write these back when they open.
    mor::Result<void> WriteVornInputs(int inputs);
    mor::Result<void> WriteUseOutsideCaptureDisplay(int value);

private:
    int Int(const char* section, const char* entry, int defaultValue) const;
    // Int, kept within [low, high].
    int IntInRange(const char* section, const char* entry, int defaultValue, int low,
                   int high) const;
    std::string DataFileValue(const char* entry, const char* defaultValue) const;

    mor::win::RegistryStore& m_store;
    std::string m_key;
};

// Start-up switch of the long log: sets AppFlag::LongLog so the next line is written in any
// case, then keeps it and logs "Enabling longlogfile" when "fullogfile" is "Yes", else logs
// "Disabling longlogfile" and clears it.
void InitLongLogSwitch(const ConsoleSettings& settings);
