/*
 * Reads the control's settings from two files in the data folder and from the registry, and writes
 * the default strings back. Load takes the folder record first, then "bwval.dat", then the
 * registry values, and calls the callbacks last, because the later steps use flags that
 * "bwval.dat" sets. A lookup returns a number and leaves the raw text in LastSettingText, so a
 * text setting is read by clearing that member, looking the key up and taking what it then holds.
 * DataFolder has to be set before Load or Save.
 */
#include "readerctl/core/ControlSettings.h"

#include "platform/base/Format.h"
#include "platform/vb/VbConvert.h"
#include "platform/vb/VbPrompts.h"
#include "platform/vb/VbRandomFile.h"
#include "platform/vb/VbSettings.h"
#include "platform/vb/VbTextFile.h"
#include "platform/win/Warning.h"
#include "platform/win/WinPath.h"
#include "readerctl/core/ContainerEvents.h"
#include "readerctl/core/UserTexts.h"

#include <filesystem>

namespace mor::readerctl {

namespace {

// The two folders and the 11 entries of Spare. Load indexes the strings up to this count, and Save
// writes them in the same order.
constexpr size_t kDefaultStringCount = 13;

// A setting's key, or nothing, when the line holds exactly one "=".
bool SplitSetting(const std::string& line, std::string_view* key, std::string_view* value) {
    size_t eq = line.find('=');
    // A second "=" drops the whole line, so "KEY=a=b" counts as no setting.
    if (line.empty() || eq == std::string::npos || line.find('=', eq + 1) != std::string::npos) {
        return false;
    }
    *key = std::string_view(line).substr(0, eq);
    *value = std::string_view(line).substr(eq + 1);
    // Both views point into `line` and are good only as long as it lives.
    return true;
}

// A path that cannot be converted becomes an empty one, which Load then treats like a missing
// "defstr.dat".
std::filesystem::path NativeOf(const std::string& windowsPath) {
    auto native = win::ToNativePath(windowsPath);
    return native.ok() ? native.value() : std::filesystem::path();
}

// "10.0.0.5, 10.0.0.6" or "10.0.0.5 10.0.0.6": the addresses in order.
std::vector<std::string> SplitAddressList(std::string_view text) {
    std::vector<std::string> addresses;
    std::string address;
    for (const char c : text) {
        if (c == ',' || c == ' ' || c == '\t' || c == ';') {
            // Separators in a row, as in ", ", leave nothing between them and add no empty
            // address.
            if (!address.empty()) {
                addresses.push_back(std::move(address));
            }
            // A moved-from string has no specified content, so it is cleared before the next
            // address is built in it.
            address.clear();
        } else {
            address.push_back(c);
        }
    }
    // The last address has no separator after it and is added here.
    if (!address.empty()) {
        addresses.push_back(std::move(address));
    }
    return addresses;
}

} // namespace

std::string ControlSettings::FilePath(const std::string& name) const {
    return DataFolder + "\\" + name;
}

int32_t ControlSettings::LookUpSetting(std::string_view key, const std::vector<std::string>& lines,
                                       int32_t defaultValue) {
    // Keys match without regard to case or to blanks around them; the value is not trimmed.
    std::string wanted = ToLowerAscii(key);
    for (const std::string& line : lines) {
        std::string_view k, v;
        if (!SplitSetting(line, &k, &v)) {
            continue;
        }
        if (ToLowerAscii(TrimSpaces(k)) != wanted) {
            continue;
        }
        // Set only when the key is found, and even when the value is no number. After a miss it
        // still holds the text of an earlier lookup.
        LastSettingText = std::string(v);
        vb::VbValue<int32_t> number = vb::CLng(v);
        // The first match ends the search: if its value is no number the default is returned, and
        // a later line with the same key is not tried.
        return number.ok() ? number.value : defaultValue;
    }
    return defaultValue;
}

void ControlSettings::LoadBandwidthSettings() {
    // If the file cannot be read, this one empty line stays; no key is found in it, so the
    // settings take their defaults.
    std::vector<std::string> lines{""};
    auto read = vb::ReadLines(NativeOf(FilePath("bwval.dat")));
    if (read.ok()) {
        lines = std::move(read.value);
    }
    bool overflow = false;
    Bandwidth = ParseBandwidth(lines, &overflow);
    if (overflow) {
        // The reading stops: every key takes its default, as from a file without lines.
        Bandwidth = ParseBandwidth({""}, &overflow);
    }
}

BandwidthSettings ControlSettings::ParseBandwidth(const std::vector<std::string>& lines,
                                                  bool* overflowed) {
    BandwidthSettings s;
    // Each value passes through a 16-bit Integer, as the settings always did; one that does not
    // fit gives every setting its default.
    auto look16 = [&](const char* key, int32_t def) -> int32_t {
        // A value of 70000 fits 32 bits but not 16, so it sets the flag. Text that does not
        // convert to 32 bits does not, as LookUpSetting has already put the default in its place.
        vb::VbValue<int16_t> v = vb::CInt(static_cast<double>(LookUpSetting(key, lines, def)));
        if (!v.ok()) {
            *overflowed = true;
            return def;
        }
        return v.value;
    };
    auto inRange = [](int32_t v, int32_t low, int32_t high, int32_t def) {
        // A value outside the range gives the default, not the nearest bound: a CONNECTIONTIMEOUT
        // of 61 becomes 5, not 60.
        return v < low || v > high ? def : v;
    };

    int32_t limit = inRange(look16("BANDWIDTHLIMIT", 500), 1, 500, 500);
    // A limit of 500 gives 50 + 5 - 50 = 5, and a limit of 100 gives 250 + 5 - 50 = 205. The range
    // check on the limit rules out a division by zero and keeps the result between 5 and 24955,
    // which fits 16 bits.
    s.EngineBaseInterval =
        static_cast<int16_t>(vb::RoundHalfEven(25000.0 / static_cast<double>(limit)) + 5 - 50);
    s.ConnectionTimeout = inRange(look16("CONNECTIONTIMEOUT", 5), 5, 60, 5);
    s.ConnectionRequestTimeout = inRange(look16("CONNECTIONREQUESTTIMEOUT", 3), 3, 60, 3);
    s.SendMenuBlockNumber60 = look16("SENDMENUBLOCKNUMBER60", 0) != 0 ? 1 : 0;
    s.MenuBlockTimerInterval = inRange(look16("MENUBLOCKTIMERINTERVAL", 100), 20, 1000, 100);
    // Cleared so that text left by an earlier key is not taken for the path. The number returned
    // by the next lookup is ignored; only the text counts.
    LastSettingText.clear();
    look16("SECURITY_DB_PATH_AND_FILENAME", 0);
    s.SecurityDbPath = LastSettingText.empty() ? FilePath("VMSecurity.mdb") : LastSettingText;
    s.ShowRq9Menus = look16("SHOW_RQ9_MENUS", 0) != 0;
    s.EnableProductionMenus = look16("ENABLE_PRODUCTION_MENUS", 0) != 0;
    s.ShowRq8 = look16("SHOW_RQ8", 0) != 0;
    s.RawAudioBytesMin = inRange(look16("RAW_AUDIO_BYTES_MIN", 4000), 80, 8000, 4000);
    // The lower bound is the minimum just read, so that one must be parsed first. With a minimum
    // of 6000, a maximum of 5000 becomes 9000.
    s.RawAudioBytesMax =
        inRange(look16("RAW_AUDIO_BYTES_MAX", 9000), s.RawAudioBytesMin, 9000, 9000);
    s.AudioBuffersMin = static_cast<uint8_t>(inRange(look16("AUDIO_BUFFERS_MIN", 6), 1, 30, 6));
    s.AudioBuffersMax = static_cast<uint8_t>(inRange(look16("AUDIO_BUFFERS_MAX", 10), 1, 30, 10));
    s.AudioWindowWidth = inRange(look16("AUDIO_WINDOW_WIDTH", 10000), 2000, 20000, 10000);
    s.GenericOem = look16("GENERIC_OEM", 0) != 0;
    // Looked up without the 16-bit step: a valid port such as 40000 would not fit and would reset
    // the other settings too.
    s.AlarmListenPort = inRange(LookUpSetting("ALARM_LISTEN_PORT", lines, 1027), 1024, 65535, 1027);
    // Without this a missing ALARM_CALLERS would turn the text of the last key found into an
    // address, and the list would no longer be empty, which stands for any recorder.
    LastSettingText.clear();
    LookUpSetting("ALARM_CALLERS", lines, 0);
    s.AlarmCallers = SplitAddressList(LastSettingText);
    LastSettingText.clear();
    LookUpSetting("RQ9_CALLERS", lines, 0);
    s.Rq9Callers = SplitAddressList(LastSettingText);
    s.BandwidthChunkDelay = inRange(look16("BANDWIDTH_CHUNK_DELAY", 0), 0, 1000, 0);
    s.BandwidthChunkSize = inRange(look16("BANDWIDTH_CHUNK_SIZE", 50), 1, 100, 50);

    return s;
}

void ControlSettings::TakeMissingFileStrings() {
    Strings.SaveFolder = DataFolder;
    Strings.SecondFolder = DataFolder;
    for (int i = 0; i <= 9; ++i) {
        Strings.Spare[i].clear();
    }
}

void ControlSettings::ShowError(int number) const {
    vb::MsgBox("Error: " + std::to_string(number) + " " + vb::ErrorText(number), vb::vbOKOnly,
               GetResText(TextId::Message));
}

void ControlSettings::Load() {
    if (DataFolder.empty()) {
        win::ReportWarning("Vidmora: settings not loaded: no data folder was named");
        return;
    }
    std::filesystem::path defstr = NativeOf(FilePath("defstr.dat"));
    std::error_code ec;
    // With an error code this does not throw; a failed check counts as a missing file.
    if (std::filesystem::exists(defstr, ec)) {
        vb::VbRandomFile file(defstr, kDefaultStringsRecordLength);
        vb::VbValue<std::string> record = file.ReadRecord(1);
        vb::VbValue<std::vector<std::string>> strings =
            record.ok() ? vb::ReadCountedStrings(record.value, kDefaultStringCount)
                        : vb::VbValue<std::vector<std::string>>::Fail(record.error);
        if (strings.ok()) {
            Strings.SaveFolder = strings.value[0];
            Strings.SecondFolder = strings.value[1];
            for (size_t i = 0; i < Strings.Spare.size(); ++i) {
                Strings.Spare[i] = strings.value[2 + i];
            }
        } else {
            // A damaged record changes no string; the folders fall back to the data folder
            // and the other settings still load.
            win::ReportWarning("Vidmora: \"defstr.dat\" is damaged (error " +
                               std::to_string(strings.error) + "); default folders used");
            ShowError(strings.error);
            TakeMissingFileStrings();
        }
    } else {
        TakeMissingFileStrings();
    }

    // Has to come before the registry values, as the default of AddrBook and the callbacks below
    // depend on its flags.
    LoadBandwidthSettings();

    auto text = [](const char* key, const std::string& def) {
        return vb::GetSetting(kRegistryApp, kRegistrySection, key, def);
    };
    auto number = [&](const char* key, int16_t def, int16_t* out) {
        vb::VbValue<int16_t> v = vb::CInt(text(key, std::to_string(def)));
        if (!v.ok()) {
            ShowError(v.error);
            return false;
        }
        *out = v.value;
        return true;
    };
    Registry.EventFileName = text("EventFileName", "rq9.rqb");
    Registry.EventFilePath = text("EventFilePath", DataFolder);
    Registry.AlarmFilePath = text("AlarmFilePath", DataFolder);
    Registry.ActionFileName = text("ActionFileName", FilePath("actions.txt"));
    // A value that is no 16-bit number ends the loading here, after its error is shown: no
    // listener is made and nothing is reported, but what was read so far stays.
    if (!number("AutoRecord", 1, &Registry.AutoRecord) ||
        !number("PageLayout", 1, &Registry.PageLayout)) {
        return;
    }
    Registry.AppFilePath = text("AppFilePath", "");
    // Without a registry value the address book follows SHOW_RQ9_MENUS.
    if (!number("AddrBook", Bandwidth.ShowRq9Menus ? 1 : 0, &Registry.AddrBook)) {
        return;
    }

    // Each callback is tested first, because calling an empty std::function throws.
    if (Bandwidth.ShowRq9Menus && createBroadcastListener) {
        createBroadcastListener();
    }
    if (onReport) {
        // The flags go out as -1 for true, as in Visual Basic, and 0 for false; AddrBook goes out
        // as the number read.
        onReport(NumberOf(ContainerData::MenuOptions), Bandwidth.ShowRq8 ? "RQ8" : "",
                 Bandwidth.ShowRq9Menus ? -1 : 0, Registry.AddrBook,
                 Bandwidth.EnableProductionMenus ? -1 : 0);
        onReport(NumberOf(ContainerData::OemOption), "", Bandwidth.GenericOem ? -1 : 0, 0, 0);
    }
    if (Bandwidth.ShowRq9Menus && createCallListener) {
        createCallListener();
    }
}

void ControlSettings::Save() {
    if (DataFolder.empty()) {
        win::ReportWarning("Vidmora: settings not saved: no data folder was named");
        return;
    }
    std::vector<std::string> strings{Strings.SaveFolder, Strings.SecondFolder};
    strings.insert(strings.end(), Strings.Spare.begin(), Strings.Spare.end());
    // The record is built before the file is touched, so strings that cannot be packed leave the
    // old file as it was.
    vb::VbValue<std::string> record = vb::WriteCountedStrings(strings, kDefaultStringsRecordLength);
    if (!record.ok()) {
        ShowError(record.error);
        return;
    }
    vb::VbRandomFile file(NativeOf(FilePath("defstr.dat")), kDefaultStringsRecordLength);
    if (int error = file.WriteRecord(1, record.value); error != vb::vbErrNone) {
        ShowError(error);
    }
}

} // namespace mor::readerctl
