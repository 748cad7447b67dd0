#pragma once
// The control's settings: "bwval.dat" (KEY=VALUE lines), "defstr.dat" (one record of 2000 bytes
// with the default folders) in the data folder the container names, and the values of section
// "RQConfig" of the registry application "Vidmora". Nothing is read until the container asks
// (Load, its command 111); Save (command 112) writes the default strings back.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mor::readerctl {

struct BandwidthSettings {
    int16_t EngineBaseInterval = 5;
    int32_t ConnectionTimeout = 0;
    int32_t ConnectionRequestTimeout = 0;
    int32_t SendMenuBlockNumber60 = 0;
    int32_t MenuBlockTimerInterval = 0;
    std::string SecurityDbPath;
    bool ShowRq9Menus = false;
    bool EnableProductionMenus = false;
    bool ShowRq8 = false;
    int32_t RawAudioBytesMin = 0;
    int32_t RawAudioBytesMax = 0;
    uint8_t AudioBuffersMin = 0;
    uint8_t AudioBuffersMax = 0;
    int32_t AudioWindowWidth = 0;
    bool GenericOem = false;
    int32_t AlarmListenPort = 0;
    // The recorders allowed to place alarm calls (ALARM_CALLERS, addresses apart by commas or
    // blanks); empty: any recorder.
    std::vector<std::string> AlarmCallers;
    // The mobile units allowed to call (RQ9_CALLERS, in the same form); empty: any unit.
    std::vector<std::string> Rq9Callers;
    int32_t BandwidthChunkDelay = 0;
    int32_t BandwidthChunkSize = 0;
};

struct DefaultStrings {
    std::string SaveFolder;
    std::string SecondFolder;
    std::array<std::string, 11> Spare;
};

struct RegistrySettings {
    std::string EventFileName;
    std::string EventFilePath;
    std::string AlarmFilePath;
    std::string ActionFileName;
    int16_t AutoRecord = 0;
    int16_t PageLayout = 0;
    std::string AppFilePath;
    int16_t AddrBook = 0;
};

constexpr size_t kDefaultStringsRecordLength = 2000;
constexpr const char* kRegistryApp = "Vidmora";
constexpr const char* kRegistrySection = "RQConfig";

class ControlSettings {
public:
    std::string DataFolder;
    std::string LastSettingText;
    BandwidthSettings Bandwidth;
    DefaultStrings Strings;
    RegistrySettings Registry;

    // What loading tells the control: the two reports to the container, and the mobile-unit
    // listener windows to make when SHOW_RQ9_MENUS is on.
    std::function<void(int16_t command, const std::string& str, int32_t val1, int32_t val2,
                       int32_t val3)>
        onReport;
    std::function<void()> createBroadcastListener;
    std::function<void()> createCallListener;

    // Command 111. Without a data folder nothing is read: the files would be looked for in the
    // root of the drive.
    void Load();
    // Command 112; refused likewise without a data folder.
    void Save();

    // The value of `key` in `lines` (first line wins), or `defaultValue`.
    int32_t LookUpSetting(std::string_view key, const std::vector<std::string>& lines,
                          int32_t defaultValue);
    // "bwval.dat" into Bandwidth; private to Load but callable on its own.
    void LoadBandwidthSettings();
    // The settings of these lines; *overflowed is set when a value does not fit 16 bits.
    BandwidthSettings ParseBandwidth(const std::vector<std::string>& lines, bool* overflowed);

    // DataFolder & "\" & name.
    std::string FilePath(const std::string& name) const;

private:
    void TakeMissingFileStrings();
    void ShowError(int number) const;
};

} // namespace mor::readerctl
