#include "ConsoleSettings.h"

#include "AppFlags.h"
#include "CLogEntry.h"
#include "console/services/BuildRole.h"

#include "platform/base/Cp1252.h"
#include "platform/base/Format.h"
#include "platform/win/Warning.h"
#include "platform/win/WinPath.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace {

// True the first time `what` is asked about. A setting is read again wherever it is used, so a
// value out of range is reported once, not at every read. Never destroyed, so a thread that
// reads settings during exit never finds it gone.
bool FirstReportOf(std::string what) {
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

int ConsoleSettings::Stored(const Setting& setting) const {
    return m_store.GetInt(m_key, setting.section, setting.entry, setting.defaultValue);
}

int ConsoleSettings::Get(const Setting& setting) const {
    const int read = Stored(setting);
    const int used = std::clamp(read, setting.low, setting.high);
    if (used != read &&
        FirstReportOf(mor::Format("%s\n%s\n%s\n%d", m_store.path().c_str(), m_key.c_str(),
                                  mor::ToLowerAscii(setting.entry).c_str(), read))) {
        const std::string line =
            mor::Format("Profile value \"%s\" %d is outside %d to %d; %d is used", setting.entry,
                        read, setting.low, setting.high, used);
        CLogEntry{line};
        mor::win::ReportWarning(line);
    }
    return used;
}

std::string ConsoleSettings::Get(const TextSetting& setting) const {
    std::string value = m_store.GetString(m_key, setting.section, setting.entry, "");
    return value.empty() ? std::string(setting.defaultValue) : value;
}

std::filesystem::path ConsoleSettings::GetNativePath(const TextSetting& setting) const {
    std::string bytes = m_store.GetFileData(m_key, setting.section, setting.entry, "");
    if (bytes.empty()) {
        bytes = mor::Cp1252ToUtf8(setting.defaultValue);
    }
    if (bytes.empty()) {
        return {};
    }
    // A name of this machine that 1252 cannot hold never passes through 1252: its bytes are
    // the path, whether its folder is there yet or not.
    if (bytes.front() == '/' && mor::IsValidUtf8(bytes) && !mor::Utf8ToCp1252(bytes)) {
        return bytes;
    }
    if (mor::Result<std::filesystem::path> native = mor::win::ToNativePath(Get(setting))) {
        return native.value();
    }
    // What WinPath does not map (a network path) is still the store's bytes.
    return bytes;
}

mor::Result<void> ConsoleSettings::Write(const Setting& setting, int value) {
    return m_store.WriteInt(m_key, setting.section, setting.entry, value);
}

bool ConsoleSettings::LongLogRequested() const {
    return Get(Profile::FullLogFile) == "Yes";
}

mor::Result<void> ConsoleSettings::WriteBackStartupValues() {
    // The value as read: a macrodelay out of range is used within its range, not rewritten.
    auto speed = Write(Profile::PTArrowKeysSpeedUpdate, Get(Profile::PTArrowKeysSpeedUpdate));
    static_cast<void>(Get(Profile::MacroDelay)); // reports a value out of range
    auto delay = Write(Profile::MacroDelay, Stored(Profile::MacroDelay));
    return !speed.ok() ? speed : delay;
}

void InitLongLogSwitch(const ConsoleSettings& settings) {
    SetAppFlags(AppFlag::LongLog);
    if (settings.LongLogRequested()) {
        CLogEntry("Enabling longlogfile");
    } else {
        CLogEntry("Disabling longlogfile");
        ClearAppFlags(AppFlag::LongLog);
    }
}

std::optional<std::string> SystemSoundFile(const ConsoleSettings& settings, std::string_view name) {
    for (const TextSetting* sound : {&Profile::AlarmsSound, &Profile::ExclamationSound}) {
        if (mor::EqualsNoCase(name, sound->entry)) {
            return settings.Get(*sound);
        }
    }
    return std::nullopt;
}
