// The three data files: reading into fresh collections, saving by m_nSaveMode, and the
// messages the operator sees when a file cannot be read or written.

#include "console/document/CLocatorDoc.h"

#include "console/services/CLogEntry.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CMonitorPlan.h"
#include "console/site/CPlan.h"
#include "console/site/CSwitcher.h"
#include "console/site/CTimeofDaySchedule.h"
#include "console/site/CUserSetup.h"
#include "console/site/OwnedObjects.h"
#include "platform/afx/Prompts.h"
#include "platform/archive/ArchiveLoad.h"
#include "platform/base/Check.h"
#include "platform/base/Format.h"
#include "platform/win/FileIo.h"
#include "platform/win/OwnerOnlyFiles.h"
#include "platform/win/SysCalls.h"
#include "platform/win/Warning.h"
#include "platform/win/WinPath.h"

#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <variant>

namespace {

// The framework's file-error causes, as the "Can't Open File" message numbers them.
constexpr unsigned kCauseGeneric = 1;
constexpr unsigned kCauseFileNotFound = 2;
constexpr unsigned kCauseBadPath = 3;
constexpr unsigned kCauseTooManyOpenFiles = 4;
constexpr unsigned kCauseAccessDenied = 5;
constexpr unsigned kCauseHardIo = 10;

bool EndsWithErrno(const std::string& text, std::errc error) {
    const std::string errnoText = mor::win::ErrnoText(static_cast<int>(error));
    return text.size() >= errnoText.size() &&
           text.compare(text.size() - errnoText.size(), errnoText.size(), errnoText) == 0;
}

unsigned CauseOf(const mor::Error& error) {
    struct Mapping {
        std::errc m_errno;
        unsigned m_cause;
    };
    static constexpr Mapping kMappings[] = {
        {std::errc::permission_denied, kCauseAccessDenied},
        {std::errc::is_a_directory, kCauseAccessDenied},
        {std::errc::not_a_directory, kCauseBadPath},
        {std::errc::filename_too_long, kCauseBadPath},
        {std::errc::too_many_files_open, kCauseTooManyOpenFiles},
        {std::errc::too_many_files_open_in_system, kCauseTooManyOpenFiles},
        {std::errc::io_error, kCauseHardIo},
    };
    for (const Mapping& mapping : kMappings) {
        if (EndsWithErrno(error.message, mapping.m_errno)) {
            return mapping.m_cause;
        }
    }
    return kCauseGeneric;
}

void ShowMessage(const std::string& text) {
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void ShowCantOpen(const std::string& windowsPath, unsigned cause) {
    ShowMessage(mor::Format(CLocatorDoc::kCantOpenFile, windowsPath.c_str(), cause));
}

// Temporary files that a save of this data file cut short by a crash left beside it go at the
// next load or save of the file.
void RemoveStaleSaves(const std::filesystem::path& native) {
    for (const std::filesystem::path& stale : mor::win::RemoveStaleTempFiles(native)) {
        CLogEntry("Removed the temporary file of a save cut short", mor::win::MessageNameOf(stale));
    }
}

// The users file holds password hashes: one an older release left open to every local user is
// closed before it is read (with a warning that names it).
void KeepToOwner(const std::string& windowsPath) {
    const mor::Result<std::filesystem::path> native = mor::win::ToNativePath(windowsPath);
    if (!native) {
        return; // the read that follows says why
    }
    if (const mor::Result<bool> narrowed = mor::win::NarrowToOwner(native.value()); !narrowed) {
        CLogEntry("User file left open to other users", narrowed.error().message);
    }
}

// The bytes of a data file by its Windows path; the message is shown when it cannot be read.
std::optional<std::string> ReadDataFileBytes(const std::string& windowsPath) {
    mor::Result<std::filesystem::path> native = mor::win::ToNativePath(windowsPath);
    if (!native) {
        ShowCantOpen(windowsPath, kCauseBadPath);
        return std::nullopt;
    }
    RemoveStaleSaves(native.value());
    mor::Result<std::optional<std::string>> bytes = mor::win::ReadFileIfExists(native.value());
    if (!bytes) {
        ShowCantOpen(windowsPath, CauseOf(bytes.error()));
        return std::nullopt;
    }
    if (!bytes.value()) {
        ShowCantOpen(windowsPath, kCauseFileNotFound);
        return std::nullopt;
    }
    return std::move(*bytes.value());
}

std::span<const std::byte> AsBytes(const std::string& text) {
    return std::as_bytes(std::span<const char>(text.data(), text.size()));
}

// ---- the collections of a file, by the layout table ----

using CollectionRef =
    std::variant<CMapWordToOb*, CMapStringToOb*, CSiteList*, CMapStringToString*, CStringArray*>;

// The objects filed in the document's own collections while one file is written. Each is
// filed once: an object under two keys or in two collections would be left pointing at
// nothing once one of them deletes it. A site may still lie in a map's list as well, as the
// file format requires. (Reading repairs such a file instead: CLocatorDoc_Repair.cpp.)
class FiledObjects {
public:
    void File(CArchive& ar, const CObject* object, size_t offset) {
        if (object != nullptr && !m_filed.insert(object).second) {
            ar.Fail(mor::Format("each object filed once, found an object of class %s filed again",
                                object->GetRuntimeClass()->m_lpszClassName),
                    offset);
        }
    }

private:
    std::unordered_set<const CObject*> m_filed;
};

// A check of one value read or about to be written, at the offset of its reference. `filed`
// is null when reading.
using ValueCheck = void (*)(CArchive& ar, CObject* value, size_t offset, FiledObjects* filed);

struct Slot {
    std::string_view m_member;
    CollectionRef m_collection;
    const CRuntimeClass* m_valueClass = nullptr; // object collections: the class of the values
    const char* m_what = "";                     // names a value in errors
    ValueCheck m_check = nullptr;
};

void CheckPlan(CArchive& ar, CObject* value, size_t offset, FiledObjects*) {
    if (dynamic_cast<CPlan*>(value) == nullptr && dynamic_cast<CMonitorPlan*>(value) == nullptr) {
        ar.Fail(mor::Format("a map (CPlan or CMonitorPlan), found class %s",
                            value->GetRuntimeClass()->m_lpszClassName),
                offset);
    }
}

void CheckScheduleMap(CArchive& ar, CObject* value, size_t offset, FiledObjects* filed) {
    for (const auto& [key, schedule] : static_cast<CMapWordToOb&>(*value)) {
        if (dynamic_cast<CTimeofDaySchedule*>(schedule) == nullptr) {
            ar.Fail(mor::Format("schedules in a schedule map, found %s under key %u",
                                schedule != nullptr ? schedule->GetRuntimeClass()->m_lpszClassName
                                                    : "an empty entry",
                                unsigned(key)),
                    offset);
        }
        if (filed != nullptr) {
            filed->File(ar, schedule, offset);
        }
    }
}

// One value of a document map: a new or earlier object of the slot's class, never empty.
CObject* ReadValue(CArchive& ar, const Slot& slot) {
    const size_t offset = ar.Offset();
    CObject* value = ar.ReadObject(slot.m_valueClass);
    if (value == nullptr) {
        ar.Fail(mor::Format("%s, found an empty entry", slot.m_what), offset);
    }
    if (slot.m_check != nullptr) {
        slot.m_check(ar, value, offset, nullptr);
    }
    return value;
}

// "camera" from "a camera": how a repair line names an entry of the slot's map.
std::string_view EntryWord(const Slot& slot) {
    std::string_view what = slot.m_what;
    for (std::string_view article : {"a ", "an "}) {
        if (what.substr(0, article.size()) == article) {
            return what.substr(article.size());
        }
    }
    return what;
}

void NoteEarlierEntry(std::vector<std::string>* notes, const Slot& slot, const std::string& key,
                      const CObject* value) {
    if (notes != nullptr) {
        notes->push_back(mor::Format("dropped the earlier of two entries under %.*s %s (a %s)",
                                     int(EntryWord(slot).size()), EntryWord(slot).data(),
                                     key.c_str(), value->GetRuntimeClass()->m_lpszClassName));
    }
}

// Writing holds each value to what reading accepts, so a save never makes a file that cannot
// be read back; a refused value fails the save and the old file stays.
void WriteValue(CArchive& ar, const Slot& slot, CObject* value, FiledObjects& filed) {
    const size_t offset = ar.Offset();
    if (value == nullptr) {
        ar.Fail(mor::Format("%s, found an empty entry", slot.m_what), offset);
    }
    if (slot.m_valueClass != nullptr && !value->IsKindOf(slot.m_valueClass)) {
        ar.Fail(mor::Format("an object of class %s, found %s", slot.m_valueClass->m_lpszClassName,
                            value->GetRuntimeClass()->m_lpszClassName),
                offset);
    }
    if (slot.m_check != nullptr) {
        slot.m_check(ar, value, offset, &filed);
    }
    filed.File(ar, value, offset);
    ar.WriteObject(value);
}

// The maps' own layout, read with a class check per value. A key stored twice keeps its
// later entry, as the framework's maps read; the earlier is noted and dropped (an object that
// it alone held is then held by nothing, which the repair after the read takes care of).
template <class Map, class Key>
void ReadObjectMap(CArchive& ar, Map& map, const Slot& slot, std::vector<std::string>* notes,
                   size_t minBytesPerEntry, void (*readKey)(CArchive&, Key&),
                   std::string (*keyText)(const Key&)) {
    const size_t count = ar.ReadCount(minBytesPerEntry);
    EntriesByKey<Key> entries(count);
    for (size_t i = 0; i < count; ++i) {
        Key key{};
        readKey(ar, key);
        CObject* value = ReadValue(ar, slot);
        const std::string text = notes != nullptr ? keyText(key) : std::string();
        if (CObject* earlier = entries.Add(std::move(key), value); earlier != nullptr) {
            NoteEarlierEntry(notes, slot, text, earlier);
        }
    }
    if constexpr (requires { map.SetAll(entries.Take()); }) {
        map.SetAll(entries.Take());
    } else {
        for (const auto& [key, value] : entries.Entries()) {
            map.SetAt(key, value);
        }
    }
}

void ReadWordMap(CArchive& ar, CMapWordToOb& map, const Slot& slot,
                 std::vector<std::string>* notes) {
    ReadObjectMap<CMapWordToOb, uint16_t>(
        ar, map, slot, notes, 4, // a key and a reference at least
        [](CArchive& in, uint16_t& key) { in >> key; },
        [](const uint16_t& key) { return std::to_string(key); });
}

void ReadStringMap(CArchive& ar, CMapStringToOb& map, const Slot& slot,
                   std::vector<std::string>* notes) {
    ReadObjectMap<CMapStringToOb, std::string>(
        ar, map, slot, notes, 3, // a key length and a reference at least
        [](CArchive& in, std::string& key) { in >> key; },
        [](const std::string& key) { return "\"" + key + "\""; });
}

// The same layout as the maps' own writers.
void WriteWordMap(CArchive& ar, const CMapWordToOb& map, const Slot& slot, FiledObjects& filed) {
    ar.WriteCount(static_cast<size_t>(map.GetCount()));
    for (const auto& [key, value] : map) {
        ar << key;
        WriteValue(ar, slot, value, filed);
    }
}

void WriteStringMap(CArchive& ar, const CMapStringToOb& map, const Slot& slot,
                    FiledObjects& filed) {
    ar.WriteCount(static_cast<size_t>(map.GetCount()));
    for (const auto& [key, value] : map) {
        ar << key;
        WriteValue(ar, slot, value, filed);
    }
}

const Slot& FindSlot(std::span<const Slot> slots, const DataFileCollection& collection) {
    for (const Slot& slot : slots) {
        if (slot.m_member == collection.m_member) {
            return slot;
        }
    }
    // The layout table and the document disagree: a bug of ours, not of the file.
    mor::ReportFailedCheck("slot for a layout member", __FILE__, __LINE__);
    static const Slot missing{};
    return missing;
}

bool KindMatches(const Slot& slot, CollectionKind kind) {
    switch (kind) {
    case CollectionKind::WordToObject:
        return std::holds_alternative<CMapWordToOb*>(slot.m_collection);
    case CollectionKind::StringToObject:
        return std::holds_alternative<CMapStringToOb*>(slot.m_collection);
    case CollectionKind::SiteList:
        return std::holds_alternative<CSiteList*>(slot.m_collection);
    case CollectionKind::StringToString:
        return std::holds_alternative<CMapStringToString*>(slot.m_collection);
    case CollectionKind::StringArray:
        return std::holds_alternative<CStringArray*>(slot.m_collection);
    case CollectionKind::None:
        break;
    }
    return false;
}

// Writes or reads one collection.
void SerializeSlot(CArchive& ar, const Slot& slot, FiledObjects& filed,
                   std::vector<std::string>* notes) {
    if (auto* map = std::get_if<CMapWordToOb*>(&slot.m_collection)) {
        if (ar.IsStoring()) {
            WriteWordMap(ar, **map, slot, filed);
        } else {
            ReadWordMap(ar, **map, slot, notes);
        }
    } else if (auto* map = std::get_if<CMapStringToOb*>(&slot.m_collection)) {
        if (ar.IsStoring()) {
            WriteStringMap(ar, **map, slot, filed);
        } else {
            ReadStringMap(ar, **map, slot, notes);
        }
    } else if (auto* list = std::get_if<CSiteList*>(&slot.m_collection)) {
        const size_t offset = ar.Offset();
        (*list)->Serialize(ar);
        if (ar.IsStoring()) {
            for (CObject* site : **list) {
                filed.File(ar, site, offset);
            }
        }
    } else if (auto* strings = std::get_if<CMapStringToString*>(&slot.m_collection)) {
        (*strings)->Serialize(ar);
    } else if (auto* array = std::get_if<CStringArray*>(&slot.m_collection)) {
        (*array)->Serialize(ar);
    }
}

// Every collection of the file in the layout table's order. `before` and `after` run around
// each collection, by member name.
void SerializeByLayout(CArchive& ar, DataFileKind kind, std::span<const Slot> slots,
                       const std::function<void(std::string_view member, bool before)>& hook,
                       std::vector<std::string>* notes) {
    FiledObjects filed;
    for (const DataFileCollection& collection : DataFileCollections(kind)) {
        const Slot& slot = FindSlot(slots, collection);
        MOR_CHECK(slot.m_member == collection.m_member && KindMatches(slot, collection.m_kind),
                  continue);
        if (hook) {
            hook(slot.m_member, true);
        }
        SerializeSlot(ar, slot, filed, notes);
        if (hook) {
            hook(slot.m_member, false);
        }
    }
}

const char* FileWord(DataFileKind kind) {
    switch (kind) {
    case DataFileKind::Users:
        return "User";
    case DataFileKind::Iconic:
        return "Iconic";
    case DataFileKind::NonIconic:
        return "Non-iconic";
    case DataFileKind::None:
        break;
    }
    return "Data";
}

} // namespace

// ---- file layouts ----

void CLocatorDoc::SerializeUsers(CArchive& ar, UserFileCollections& users,
                                 std::vector<std::string>* notes) {
    const Slot slots[] = {
        {"m_Users", &users.m_Users, RUNTIME_CLASS(CUserSetup), "a user record"},
    };
    SerializeByLayout(ar, DataFileKind::Users, slots, nullptr, notes);
}

void CLocatorDoc::SerializeIconic(CArchive& ar, IconicFileCollections& iconic,
                                  std::vector<std::string>* notes) {
    const Slot slots[] = {
        {"m_AlarmSites", &iconic.m_AlarmSites, RUNTIME_CLASS(CAlarmSite), "an alarm site"},
        {"m_OffMapAlarms", &iconic.m_OffMapAlarms, RUNTIME_CLASS(CAlarmSite),
         "an off-map alarm site"},
        {"m_Plans", &iconic.m_Plans, RUNTIME_CLASS(CSite), "a map", &CheckPlan},
        {"m_Cameras", &iconic.m_Cameras, RUNTIME_CLASS(CBaseCameraSite), "a camera"},
        {"m_AuxSites", &iconic.m_AuxSites, RUNTIME_CLASS(CAuxSite), "an auxiliary site"},
        {"m_MonitorScreen", &iconic.m_MonitorScreen},
        {"m_Switchers", &iconic.m_Switchers, RUNTIME_CLASS(CSwitcher), "a switcher"},
    };
    // Writing the document's own maps: each camera record is written inside its map's list,
    // so the cameras are linked to the recorders before the maps are written; a camera not
    // linked yet would be stored as unlinked and lose its recorder and input. The maps'
    // recorders are gathered first, as the maps come before the cameras in the file. A read
    // does both once the document has taken the new collections over.
    const bool own = &iconic == static_cast<IconicFileCollections*>(this);
    SerializeByLayout(
        ar, DataFileKind::Iconic, slots,
        [&](std::string_view member, bool before) {
            if (!own || !ar.IsStoring()) {
                return;
            }
            if (member == "m_Plans" && before) {
                for (const auto& entry : m_Plans) {
                    if (auto* plan = dynamic_cast<CPlan*>(entry.second)) {
                        plan->m_SiteList.RebuildRecorders();
                    }
                }
                RebuildPlanArrays();
                RelinkCameras();
            } else if (member == "m_Plans" && !before) {
                RebuildPlanArrays();
            } else if (member == "m_Cameras" && before) {
                RelinkCameras();
            }
        },
        notes);
}

void CLocatorDoc::SerializeNonIconic(CArchive& ar, NonIconicFileCollections& nonIconic,
                                     std::vector<std::string>* notes) {
    const Slot slots[] = {
        {"m_Keypads", &nonIconic.m_Keypads, RUNTIME_CLASS(CSite), "a keypad record"},
        {"m_Schedules", &nonIconic.m_Schedules, RUNTIME_CLASS(CMapWordToOb), "a schedule map",
         &CheckScheduleMap},
        {"m_ScheduleGroups", &nonIconic.m_ScheduleGroups, RUNTIME_CLASS(CMapStringToString),
         "a schedule group"},
        {"m_CameraTitles", &nonIconic.m_CameraTitles},
        {"m_Responses", &nonIconic.m_Responses},
        {"m_FunctionNames", &nonIconic.m_FunctionNames},
        {"m_Macros", &nonIconic.m_Macros},
    };
    SerializeByLayout(ar, DataFileKind::NonIconic, slots, nullptr, notes);
}

void CLocatorDoc::SerializeFile(CArchive& ar, DataFileKind kind) {
    switch (kind) {
    case DataFileKind::Users:
        SerializeUsers(ar, *this);
        return;
    case DataFileKind::Iconic:
        if (ar.IsStoring() && HasWithheldSites()) {
            SerializeIconicWithWithheld(ar);
        } else {
            SerializeIconic(ar, *this);
        }
        return;
    case DataFileKind::NonIconic:
        SerializeNonIconic(ar, *this);
        return;
    case DataFileKind::None:
        break;
    }
    MOR_CHECK(kind != DataFileKind::None, return );
}

// ---- reading ----

bool CLocatorDoc::ReadSideFile(const std::string& windowsPath,
                               const std::function<void(CArchive&)>& body) {
    const std::optional<std::string> bytes = ReadDataFileBytes(windowsPath);
    if (!bytes) {
        return false;
    }
    const mor::Result<void> read = LoadArchive(AsBytes(*bytes), body);
    if (!read) {
        ShowMessage(mor::Format("Can't Read File %s, %s", windowsPath.c_str(),
                                read.error().message.c_str()));
        return false;
    }
    return true;
}

bool CLocatorDoc::ReadUserFile() {
    m_fileWhole[size_t(DataFileKind::Users)] = false;
    KeepToOwner(m_strUserFile);
    UserFileCollections fresh;
    FileRepairs repairs;
    const bool read = ReadSideFile(m_strUserFile, [&](CArchive& ar) {
        SerializeUsers(ar, fresh, &repairs.m_notes);
        RepairUsers(ar, fresh, repairs);
    });
    if (!read) {
        return false;
    }
    FinishRepairs(DataFileKind::Users, m_strUserFile, repairs);
    TakeUsers(fresh);
    m_fileWhole[size_t(DataFileKind::Users)] = true;
    return true;
}

bool CLocatorDoc::ReadNonIconicFile() {
    m_fileWhole[size_t(DataFileKind::NonIconic)] = false;
    NonIconicFileCollections fresh;
    FileRepairs repairs;
    const bool read = ReadSideFile(m_str3rdFile, [&](CArchive& ar) {
        SerializeNonIconic(ar, fresh, &repairs.m_notes);
        RepairNonIconic(ar, fresh, repairs);
    });
    if (!read) {
        return false;
    }
    FinishRepairs(DataFileKind::NonIconic, m_str3rdFile, repairs);
    TakeNonIconic(fresh);
    m_fileWhole[size_t(DataFileKind::NonIconic)] = true;
    return true;
}

bool CLocatorDoc::ReadSideFiles() {
    // The order of the files: users, non-iconic, then the iconic file being opened. A side
    // file that cannot be read ends the reading after its message.
    m_fileWhole.fill(false);
    return ReadUserFile() && ReadNonIconicFile();
}

void CLocatorDoc::ReadIconicInto(CArchive& ar, IconicFileCollections& fresh, FileRepairs& repairs) {
    SerializeIconic(ar, fresh, &repairs.m_notes);
    RepairIconic(ar, fresh, repairs);
}

void CLocatorDoc::ReadIconic(CArchive& ar) {
    m_fileWhole[size_t(DataFileKind::Iconic)] = false;
    IconicFileCollections fresh;
    FileRepairs repairs;
    ReadIconicInto(ar, fresh, repairs);
    FinishRepairs(DataFileKind::Iconic, m_strDataFile, repairs);
    TakeIconic(fresh);
    m_fileWhole[size_t(DataFileKind::Iconic)] = true;
}

void CLocatorDoc::FinishRepairs(DataFileKind kind, const std::string& path, FileRepairs& repairs) {
    DeleteObjects(std::move(repairs.m_dropped));
    repairs.m_dropped.clear();
    for (const std::string& note : repairs.m_notes) {
        const std::string line =
            mor::Format("%s file %s repaired: %s", FileWord(kind), path.c_str(), note.c_str());
        CLogEntry entry(line);
        mor::win::ReportWarning(line);
        m_repairs.push_back(line);
    }
    if (!repairs.m_notes.empty()) {
        // The operator is asked to save the repaired site when closing.
        SetModifiedFlag(TRUE);
    }
}

void CLocatorDoc::TakeUsers(UserFileCollections& fresh) {
    CollectionChange change(*this);
    UserFileCollections& mine = *this;
    if (!mine.m_Users.IsEmpty()) {
        // Readers clear the document first; whatever is still held goes now.
        mor::ReportFailedCheck("m_Users.IsEmpty()", __FILE__, __LINE__);
        m_pCurrentUser = nullptr;
        DeleteObjects(OwnedObjects(mine));
    }
    mine = std::move(fresh); // the maps and lists change hands, nothing is copied
}

void CLocatorDoc::TakeIconic(IconicFileCollections& fresh) {
    CollectionChange change(*this);
    IconicFileCollections& mine = *this;
    const std::vector<CObject*> old = OwnedObjects(mine, m_Recorders);
    if (!old.empty()) {
        mor::ReportFailedCheck("iconic collections empty", __FILE__, __LINE__);
        ForgetRunTimePointers();
        m_Recorders.clear();
        m_MapPlans.clear();
        m_AlarmToAuxSite.clear();
        DeleteObjects(old);
    }
    mine = std::move(fresh); // the maps and lists change hands, nothing is copied
    RebuildPlanArrays();
    RelinkCameras();
    RebuildAlarmToAuxSite();
}

void CLocatorDoc::TakeNonIconic(NonIconicFileCollections& fresh) {
    CollectionChange change(*this);
    NonIconicFileCollections& mine = *this;
    const std::vector<CObject*> old = OwnedObjects(mine);
    if (!old.empty()) {
        mor::ReportFailedCheck("non-iconic collections empty", __FILE__, __LINE__);
        DeleteObjects(old);
    }
    mine = std::move(fresh); // the maps and lists change hands, nothing is copied
}

void CLocatorDoc::Serialize(CArchive& ar) {
    if (ar.IsLoading()) {
        if (ReadSideFiles()) {
            ReadIconic(ar);
        }
        return;
    }
    const int mode = m_nSaveMode;
    // The chain's stops set the mode back to 0 whether the save succeeded or failed.
    struct ModeReset {
        CLocatorDoc& m_doc;
        int m_mode;
        ~ModeReset() {
            if (m_mode <= SaveNonIconicOnly) {
                m_doc.m_nSaveMode = SaveAll;
            }
        }
    } reset{*this, mode};
    for (const SaveStep& step : SaveSteps(mode)) {
        if (!CheckWholeBeforeSave(step.kind)) {
            // Saving the rest would write a file without what was not read: the operator is
            // told and the save fails.
            ar.Fail(
                mor::Format("the %s file read completely before it is saved", FileWord(step.kind)));
        }
        if (step.target == SaveTarget::PathSaved) {
            SerializeFile(ar, step.kind);
        } else {
            const std::string& path =
                step.kind == DataFileKind::Users ? m_strUserFile : m_str3rdFile;
            if (!WriteDataFile(path, step.kind)) {
                // The message is shown; the failed file ends the save.
                ar.Fail(mor::Format("%s saved", path.c_str()));
            }
        }
    }
}

bool CLocatorDoc::ReadIconicFile(const std::string& path) {
    m_fileWhole[size_t(DataFileKind::Iconic)] = false;
    const std::optional<std::string> bytes = ReadDataFileBytes(path);
    return bytes && ReadIconicBytes(path, *bytes);
}

bool CLocatorDoc::ReadIconicBytes(const std::string& path, const std::string& bytes) {
    // As Serialize reads, but the collections are taken over only once the whole load has
    // succeeded.
    IconicFileCollections fresh;
    FileRepairs repairs;
    const mor::Result<void> read =
        LoadArchive(AsBytes(bytes), [&](CArchive& ar) { ReadIconicInto(ar, fresh, repairs); });
    if (!read) {
        ShowMessage(
            mor::Format("Can't Read File %s, %s", path.c_str(), read.error().message.c_str()));
        return false;
    }
    FinishRepairs(DataFileKind::Iconic, path, repairs);
    TakeIconic(fresh);
    m_fileWhole[size_t(DataFileKind::Iconic)] = true;
    return true;
}

BOOL CLocatorDoc::OnOpenDocument(const std::string& path) {
    CollectionChange change(*this);
    DeleteContents();
    SetModifiedFlag(FALSE);
    const std::optional<std::string> bytes = ReadDataFileBytes(path);
    if (!bytes) {
        return FALSE;
    }
    if (!ReadSideFiles()) {
        return TRUE;
    }
    return ReadIconicBytes(path, *bytes) ? TRUE : FALSE;
}

// ---- saving ----

std::vector<CLocatorDoc::SaveStep> CLocatorDoc::SaveSteps(int saveMode) {
    // 0 to 3 are one chain: 0 and 1 write the users, 0 and 2 the iconic members, 0 and 3 the
    // non-iconic file.
    switch (saveMode) {
    case SaveAll:
        return {{DataFileKind::Users, SaveTarget::OwnPath},
                {DataFileKind::Iconic, SaveTarget::PathSaved},
                {DataFileKind::NonIconic, SaveTarget::OwnPath}};
    case SaveUsersOnly:
        return {{DataFileKind::Users, SaveTarget::OwnPath}};
    case SaveIconic:
        return {{DataFileKind::Iconic, SaveTarget::PathSaved}};
    case SaveNonIconicOnly:
        return {{DataFileKind::NonIconic, SaveTarget::OwnPath}};
    case SaveUsersInto:
        return {{DataFileKind::Users, SaveTarget::PathSaved}};
    case SaveNonIconicInto:
        return {{DataFileKind::NonIconic, SaveTarget::PathSaved}};
    default:
        return {};
    }
}

bool CLocatorDoc::CheckWholeBeforeSave(DataFileKind kind) const {
    if (IsFileWhole(kind)) {
        return true;
    }
    const std::string& path = kind == DataFileKind::Users    ? m_strUserFile
                              : kind == DataFileKind::Iconic ? m_strDataFile
                                                             : m_str3rdFile;
    ShowMessage(mor::Format("%s file %s was not read completely; it will not be saved.",
                            FileWord(kind), path.c_str()));
    return false;
}

bool CLocatorDoc::WriteDataFile(const std::string& windowsPath, DataFileKind kind) {
    const mor::Result<std::vector<std::byte>> bytes =
        StoreArchive([&](CArchive& ar) { SerializeFile(ar, kind); });
    if (!bytes) {
        ShowMessage(mor::Format("Can't Save File %s, %s", windowsPath.c_str(),
                                bytes.error().message.c_str()));
        return false;
    }
    const mor::Result<std::filesystem::path> native = mor::win::ToNativePath(windowsPath);
    if (!native) {
        ShowMessage(mor::Format("Can't Save File %s, %s", windowsPath.c_str(),
                                native.error().message.c_str()));
        return false;
    }
    RemoveStaleSaves(native.value());
    const std::vector<std::byte>& data = bytes.value();
    const mor::win::FileAccess access = kind == DataFileKind::Users
                                            ? mor::win::FileAccess::OwnerOnly
                                            : mor::win::FileAccess::AsBefore;
    const mor::Result<void> written = mor::win::WriteFileAtomically(
        native.value(), std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
        access);
    if (!written) {
        ShowMessage(mor::Format("Can't Save File %s, %s", windowsPath.c_str(),
                                written.error().message.c_str()));
        return false;
    }
    return true;
}

bool CLocatorDoc::SaveUserFile() {
    return CheckWholeBeforeSave(DataFileKind::Users) &&
           WriteDataFile(m_strUserFile, DataFileKind::Users);
}

BOOL CLocatorDoc::OnSaveDocument(const std::string& path) {
    const int mode = m_nSaveMode;
    const std::vector<SaveStep> steps = SaveSteps(mode);
    bool saved = !steps.empty();
    MOR_CHECK(saved, ); // a save mode nobody defined
    for (const SaveStep& step : steps) {
        if (!CheckWholeBeforeSave(step.kind)) {
            saved = false;
            continue;
        }
        const std::string& target = step.target == SaveTarget::PathSaved ? path
                                    : step.kind == DataFileKind::Users   ? m_strUserFile
                                                                         : m_str3rdFile;
        if (!WriteDataFile(target, step.kind)) {
            // A file that cannot be written ends the save.
            saved = false;
            break;
        }
    }
    if (mode <= SaveNonIconicOnly) {
        m_nSaveMode = SaveAll;
    }
    // Only a save of all three files leaves nothing unsaved: after a save of one file, the
    // changes of the others are still to be offered at closing.
    if (saved && mode == SaveAll) {
        SetModifiedFlag(FALSE);
    }
    return saved ? TRUE : FALSE;
}
