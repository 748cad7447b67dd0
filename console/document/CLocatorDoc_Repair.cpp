// Files of older consoles may file an object twice (a camera under two numbers, an alarm both
// on and off the maps, a dome's button on the monitor screen too, a map in its own list) or
// hold one that nothing files (the first of two entries under one key). Such a file is read
// whole and repaired: every object is kept where the file first files it and a second filing
// is dropped; an object held by nothing is filed by its own number or name when that place is
// free, and dropped otherwise. Clearing then deletes every object exactly once. Each repair is
// one line for the log.
//
// "Filed" means held by what clearing deletes: a document map, the monitor screen, a map's
// list (of the maps in m_Plans), the inner maps of m_Schedules, or the buttons, menu entries
// and dial-up objects of the site that owns them. A site may be on one map's list and in one
// of the document maps of alarms, cameras and auxiliary sites: the file format needs both.

#include "console/document/CLocatorDoc.h"

#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CDialUp.h"
#include "console/site/CInitSetup.h"
#include "console/site/CKeypad.h"
#include "console/site/CMonitorPlan.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CSwitcher.h"
#include "console/site/CUnivMux.h"
#include "console/site/CUserSetup.h"
#include "platform/base/Check.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_set>

namespace {

// Where an object is filed, as a log line names it: "camera 3", "map \"Lobby\"",
// "entry 2 of map \"Lobby\"", "button 1 of camera 4".
struct Place {
    const char* m_kind = "";
    long long m_number = -1;          // a key or an index; -1 when the place has a name
    std::string_view m_name;          // a key text: points into its map, which keeps it
    const CObject* m_owner = nullptr; // the site or map whose collection it is
};

enum class Holder : uint8_t { None = 0, Collection, SiteMap };

struct Filing {
    static constexpr uint32_t kNowhere = ~0u;
    uint32_t m_ownedAt = kNowhere;  // index of its Place, when filed by an owner
    uint32_t m_listedAt = kNowhere; // index of its Place, when on a map's list
    Holder m_owner = Holder::None;  // the collection or site that deletes it
    bool m_walked = false;          // its own collections are seen
};

// The filings of the objects of one read, by object: open addressing over the pointers, with
// room for twice the objects the read made (only those are ever filed), so a reference to a
// filing stays good while others are added.
class FilingTable {
public:
    explicit FilingTable(size_t objects) {
        size_t size = 64;
        while (size < 2 * objects + 2) {
            size *= 2;
        }
        m_slots.resize(size);
        m_mask = size - 1;
    }

    Filing& Get(const CObject* object) {
        for (size_t i = Start(object);; i = (i + 1) & m_mask) {
            Slot& slot = m_slots[i];
            if (slot.m_object == object) {
                return slot.m_filing;
            }
            if (slot.m_object == nullptr) {
                MOR_CHECK(2 * (m_count + 1) <= m_slots.size(), return m_overflow);
                ++m_count;
                slot.m_object = object;
                return slot.m_filing;
            }
        }
    }

    // Starts fetching the slot of `object` and the object itself: the walks ask for objects
    // spread over the whole read, and each would otherwise wait on memory in turn.
    void Prefetch(const CObject* object) const {
        __builtin_prefetch(&m_slots[Start(object)]);
        __builtin_prefetch(object);
    }

    const Filing* Find(const CObject* object) const {
        for (size_t i = Start(object);; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.m_object == object) {
                return &slot.m_filing;
            }
            if (slot.m_object == nullptr) {
                return nullptr;
            }
        }
    }

private:
    struct Slot {
        const CObject* m_object = nullptr;
        Filing m_filing;
    };

    size_t Start(const CObject* object) const {
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object));
        return static_cast<size_t>((bits >> 4) * 0x9E3779B97F4A7C15ull >> 20) & m_mask;
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
    Filing m_overflow; // never used: the table has room for every object of the read
};

// Class tests by the run-time class records: far cheaper than dynamic_cast for every object of
// a big site. None of these classes has a class derived from it.
template <class T>
T* As(CObject* object) {
    return object != nullptr && object->IsKindOf(T::GetThisClass()) ? static_cast<T*>(object)
                                                                    : nullptr;
}

bool IsMap(const CObject* object) {
    const CRuntimeClass* cls = object->GetRuntimeClass();
    return cls->IsDerivedFrom(RUNTIME_CLASS(CPlan)) ||
           cls->IsDerivedFrom(RUNTIME_CLASS(CMonitorPlan));
}

// "a CFixedCmraSite numbered 3", "a CPlan named \"Lobby\"": an object held by nothing.
std::string Identify(const CObject* object) {
    const char* cls = object->GetRuntimeClass()->m_lpszClassName;
    if (IsMap(object) || dynamic_cast<const CUserSetup*>(object) != nullptr) {
        return mor::Format("a %s named \"%s\"", cls,
                           static_cast<const CSite*>(object)->m_String2.c_str());
    }
    if (const auto* site = dynamic_cast<const CSite*>(object)) {
        return mor::Format("a %s numbered %u", cls, unsigned(site->m_Word2));
    }
    return mor::Format("a %s", cls);
}

class Repairer {
public:
    // Files `object` into the file's own collection by its number or name; false when its
    // class has none there or the place is taken.
    using Placer = std::function<std::optional<std::pair<Place, Holder>>(CObject* object)>;

    Repairer(CArchive& ar, std::vector<std::string>& notes)
        : m_loaded(ar.LoadedObjects()), m_notes(notes), m_filings(m_loaded.size()) {
        m_places.reserve(m_loaded.size() + m_loaded.size() / 2);
    }

    // A value of a document map, the monitor screen, or a site's or inner map's collection.
    bool Own(CObject* object, const Place& at, Holder holder) {
        if (object == nullptr) {
            return true; // an empty entry where one is allowed (a dial-up's objects)
        }
        Filing& filing = m_filings.Get(object);
        if (filing.m_owner != Holder::None) {
            Drop(at, object, "already " + Describe(m_places[filing.m_ownedAt]));
            return false;
        }
        const bool listed = filing.m_listedAt != Filing::kNowhere;
        if (listed && holder != Holder::SiteMap) {
            Drop(at, object, "already " + Describe(m_places[filing.m_listedAt]));
            return false;
        }
        if (!listed) {
            ++m_held;
        }
        filing.m_owner = holder;
        filing.m_ownedAt = Keep(at);
        Walk(object, filing);
        return true;
    }

    // A site on the list of a map of m_Plans.
    bool List(CObject* object, const Place& at) {
        if (object == nullptr) {
            return false;
        }
        if (IsMap(object)) {
            Drop(at, object, object == at.m_owner ? "a map listing itself" : "a map on a map");
            return false;
        }
        Filing& filing = m_filings.Get(object);
        if (filing.m_listedAt != Filing::kNowhere) {
            Drop(at, object, "already " + Describe(m_places[filing.m_listedAt]));
            return false;
        }
        if (filing.m_owner == Holder::Collection) {
            Drop(at, object, "already " + Describe(m_places[filing.m_ownedAt]));
            return false;
        }
        if (filing.m_owner == Holder::None) {
            ++m_held;
        }
        filing.m_listedAt = Keep(at);
        Walk(object, filing);
        return true;
    }

    void OwnWordMap(CMapWordToOb& map, const char* kind, Holder holder,
                    const CObject* owner = nullptr) {
        std::vector<uint16_t> dropped;
        auto ahead = map.begin();
        for (int i = 0; i < kPrefetchAhead && ahead != map.end(); ++i, ++ahead) {
            PrefetchFiling(ahead->second);
        }
        for (const auto& [key, value] : map) {
            if (ahead != map.end()) {
                PrefetchFiling((ahead++)->second);
            }
            if (!Own(value, Place{kind, key, {}, owner}, holder)) {
                dropped.push_back(key);
            }
        }
        for (uint16_t key : dropped) {
            map.RemoveKey(key);
        }
    }

    void OwnStringMap(CMapStringToOb& map, const char* kind) {
        std::vector<std::string> dropped;
        for (const auto& [key, value] : map) {
            if (!Own(value, Place{kind, -1, key, nullptr}, Holder::Collection)) {
                dropped.push_back(key);
            }
        }
        for (const std::string& key : dropped) {
            map.RemoveKey(key);
        }
    }

    void OwnList(CObList& list, const char* kind) {
        long long index = 0;
        for (auto it = list.begin(); it != list.end(); ++index) {
            it = Own(*it, Place{kind, index, {}, nullptr}, Holder::Collection) ? std::next(it)
                                                                               : list.RemoveAt(it);
        }
    }

    // The maps of m_Plans, each with its list.
    void OwnPlans(CMapStringToOb& plans) {
        OwnStringMap(plans, "map");
        for (const auto& entry : plans) {
            if (auto* plan = As<CPlan>(entry.second)) {
                ListSites(*plan);
            }
        }
    }

    void ListSites(CPlan& plan) {
        long long index = 0;
        CObList& list = plan.m_SiteList;
        auto ahead = list.begin();
        for (int i = 0; i < kPrefetchAhead && ahead != list.end(); ++i, ++ahead) {
            PrefetchFiling(*ahead);
        }
        for (auto it = list.begin(); it != list.end(); ++index) {
            if (ahead != list.end()) {
                PrefetchFiling(*ahead++);
            }
            it = List(*it, Place{"entry", index, {}, &plan}) ? std::next(it) : list.RemoveAt(it);
        }
    }

    // Objects that nothing holds: filed by `place` when it can, dropped otherwise. Returns
    // the dropped ones, their own collections let go (each of their objects is judged on its
    // own), and nothing that is kept points at them any more.
    std::vector<CObject*> SettleUnheld(const Placer& place) {
        if (m_held == m_loaded.size()) {
            return {}; // the usual file: everything it made is held
        }
        // In the order the file made them, so that an object filed here takes along the
        // objects it holds before those are judged themselves.
        for (CObject* object : m_loaded) {
            if (IsHeld(object)) {
                continue;
            }
            if (const auto placed = place(object)) {
                m_notes.push_back(mor::Format("kept %s, held by nothing, as %s",
                                              Identify(object).c_str(),
                                              Describe(placed->first).c_str()));
                Own(object, placed->first, placed->second);
                if (auto* plan = As<CPlan>(object)) {
                    ListSites(*plan);
                }
            }
        }
        std::vector<CObject*> dropped;
        for (CObject* object : m_loaded) {
            if (!IsHeld(object)) {
                m_notes.push_back(
                    mor::Format("dropped %s, held by nothing", Identify(object).c_str()));
                dropped.push_back(object);
            }
        }
        if (!dropped.empty()) {
            LetGo(dropped);
        }
        return dropped;
    }

private:
    // How many elements of a collection are fetched ahead of the one being filed.
    static constexpr int kPrefetchAhead = 8;

    void PrefetchFiling(const CObject* object) const {
        if (object != nullptr) {
            m_filings.Prefetch(object);
        }
    }

    bool IsHeld(CObject* object) const {
        const Filing* filing = m_filings.Find(object);
        return filing != nullptr &&
               (filing->m_owner != Holder::None || filing->m_listedAt != Filing::kNowhere);
    }

    uint32_t Keep(const Place& at) {
        m_places.push_back(at);
        return static_cast<uint32_t>(m_places.size() - 1);
    }

    // The collections a site owns: each element filed there, unless it is filed already.
    void Walk(CObject* object, Filing& filing) {
        if (filing.m_walked) {
            return;
        }
        filing.m_walked = true;
        const CRuntimeClass* cls = object->GetRuntimeClass();
        if (cls->IsDerivedFrom(RUNTIME_CLASS(CAuxSite))) {
            OwnWordMap(static_cast<CAuxSite*>(object)->m_Buttons, "button", Holder::Collection,
                       object);
        } else if (cls->IsDerivedFrom(RUNTIME_CLASS(CPTZCmraSite))) {
            OwnWordMap(static_cast<CPTZCmraSite*>(object)->m_Buttons, "button", Holder::Collection,
                       object);
        } else if (cls->IsDerivedFrom(RUNTIME_CLASS(CDialUp))) {
            OwnWordMap(static_cast<CDialUp*>(object)->m_Objects, "dial-up object",
                       Holder::Collection, object);
        } else if (cls->IsDerivedFrom(RUNTIME_CLASS(CUnivMux))) {
            CExtMenuArray& entries = static_cast<CUnivMux*>(object)->m_MenuItems;
            for (int i = 0; i < entries.GetSize();) {
                if (Own(entries.GetAt(i), Place{"menu entry", i, {}, object}, Holder::Collection)) {
                    ++i;
                } else {
                    entries.RemoveAt(i);
                }
            }
        }
    }

    std::string Describe(const Place& at) const {
        std::string text = at.m_number >= 0 ? mor::Format("%s %lld", at.m_kind, at.m_number)
                                            : mor::Format("%s \"%.*s\"", at.m_kind,
                                                          int(at.m_name.size()), at.m_name.data());
        if (at.m_owner != nullptr) {
            if (const Filing* owner = m_filings.Find(at.m_owner)) {
                const uint32_t place =
                    owner->m_owner != Holder::None ? owner->m_ownedAt : owner->m_listedAt;
                if (place != Filing::kNowhere) {
                    text += " of " + Describe(m_places[place]);
                }
            }
        }
        return text;
    }

    void Drop(const Place& at, const CObject* object, const std::string& why) {
        m_notes.push_back(mor::Format("dropped %s (a %s): %s", Describe(at).c_str(),
                                      object->GetRuntimeClass()->m_lpszClassName, why.c_str()));
    }

    // The dropped objects let go of what they own, and the collections that are kept but not
    // walked (the lists of maps outside m_Plans, the framework's collections inside a dial-up
    // record) let go of the dropped objects.
    void LetGo(const std::vector<CObject*>& dropped) {
        const std::unordered_set<CObject*> gone(dropped.begin(), dropped.end());
        auto goneFrom = [&gone](CObject* element) { return gone.count(element) != 0; };
        for (CObject* object : dropped) {
            object->ForgetOwnedObjects();
        }
        for (CObject* object : m_loaded) {
            if (gone.count(object) != 0) {
                continue;
            }
            CObList* list = nullptr;
            if (auto* plan = dynamic_cast<CPlan*>(object)) {
                list = &plan->m_SiteList;
            } else {
                list = dynamic_cast<CObList*>(object);
            }
            if (list != nullptr) {
                for (auto it = list->begin(); it != list->end();) {
                    it = goneFrom(*it) ? list->RemoveAt(it) : std::next(it);
                }
            } else if (auto* array = dynamic_cast<CObArray*>(object)) {
                for (int i = array->GetSize() - 1; i >= 0; --i) {
                    if (goneFrom(array->GetAt(i))) {
                        array->RemoveAt(i);
                    }
                }
            } else if (auto* words = dynamic_cast<CMapWordToOb*>(object)) {
                std::vector<uint16_t> keys;
                for (const auto& [key, value] : *words) {
                    if (goneFrom(value)) {
                        keys.push_back(key);
                    }
                }
                for (uint16_t key : keys) {
                    words->RemoveKey(key);
                }
            } else if (auto* strings = dynamic_cast<CMapStringToOb*>(object)) {
                std::vector<std::string> keys;
                for (const auto& [key, value] : *strings) {
                    if (goneFrom(value)) {
                        keys.push_back(key);
                    }
                }
                for (const std::string& key : keys) {
                    strings->RemoveKey(key);
                }
            }
        }
    }

    const std::vector<CObject*>& m_loaded;
    std::vector<std::string>& m_notes;
    FilingTable m_filings;
    std::vector<Place> m_places;
    size_t m_held = 0; // objects of m_loaded held somewhere
};

// Files an object under its own number when the map has nothing there.
std::optional<std::pair<Place, Holder>> PlaceByNumber(CMapWordToOb& map, CObject* object,
                                                      const char* kind, Holder holder) {
    const uint16_t number = static_cast<CSite*>(object)->m_Word2;
    if (map.Get(number) != nullptr) {
        return std::nullopt;
    }
    map.SetAt(number, object);
    return std::pair{Place{kind, number, {}, nullptr}, holder};
}

// Files an object under a name when the map has nothing there; the place names the map's own
// copy of the key.
std::optional<std::pair<Place, Holder>> PlaceByName(CMapStringToOb& map, CObject* object,
                                                    const std::string& name, const char* kind) {
    if (map.Get(name) != nullptr) {
        return std::nullopt;
    }
    map.SetAt(name, object);
    for (const auto& [key, value] : map) {
        if (value == object) {
            return std::pair{Place{kind, -1, key, nullptr}, Holder::Collection};
        }
    }
    return std::nullopt;
}

void Settle(Repairer& repairer, const Repairer::Placer& placer, std::vector<CObject*>& dropped) {
    std::vector<CObject*> more = repairer.SettleUnheld(placer);
    dropped.insert(dropped.end(), more.begin(), more.end());
}

constexpr uint16_t kInitSetupKey = 64; // the initial-setup record's key among the keypads

} // namespace

void CLocatorDoc::RepairUsers(CArchive& ar, UserFileCollections& users, FileRepairs& repairs) {
    Repairer repairer(ar, repairs.m_notes);
    repairer.OwnStringMap(users.m_Users, "user record");
    Settle(
        repairer,
        [&](CObject* object) -> std::optional<std::pair<Place, Holder>> {
            if (auto* user = dynamic_cast<CUserSetup*>(object)) {
                return PlaceByName(users.m_Users, object, user->m_String2, "user record");
            }
            return std::nullopt;
        },
        repairs.m_dropped);
}

void CLocatorDoc::RepairIconic(CArchive& ar, IconicFileCollections& iconic, FileRepairs& repairs) {
    Repairer repairer(ar, repairs.m_notes);
    // In file order; a map's sites right after the maps, as its list is part of its record.
    repairer.OwnWordMap(iconic.m_AlarmSites, "alarm site", Holder::SiteMap);
    repairer.OwnWordMap(iconic.m_OffMapAlarms, "off-map alarm site", Holder::SiteMap);
    repairer.OwnPlans(iconic.m_Plans);
    repairer.OwnWordMap(iconic.m_Cameras, "camera", Holder::SiteMap);
    repairer.OwnWordMap(iconic.m_AuxSites, "auxiliary site", Holder::SiteMap);
    repairer.OwnList(iconic.m_MonitorScreen, "monitor-screen entry");
    repairer.OwnWordMap(iconic.m_Switchers, "switcher", Holder::Collection);
    Settle(
        repairer,
        [&](CObject* object) -> std::optional<std::pair<Place, Holder>> {
            if (dynamic_cast<CAlarmSite*>(object) != nullptr) {
                // An alarm number lies in one of the two alarm maps, never both.
                if (iconic.m_AlarmSites.Get(static_cast<CSite*>(object)->m_Word2) != nullptr) {
                    return std::nullopt;
                }
                return PlaceByNumber(iconic.m_OffMapAlarms, object, "off-map alarm site",
                                     Holder::SiteMap);
            }
            if (dynamic_cast<CBaseCameraSite*>(object) != nullptr) {
                return PlaceByNumber(iconic.m_Cameras, object, "camera", Holder::SiteMap);
            }
            if (dynamic_cast<CAuxSite*>(object) != nullptr) {
                return PlaceByNumber(iconic.m_AuxSites, object, "auxiliary site", Holder::SiteMap);
            }
            if (dynamic_cast<CSwitcher*>(object) != nullptr) {
                return PlaceByNumber(iconic.m_Switchers, object, "switcher", Holder::Collection);
            }
            if (dynamic_cast<CMonitorPlan*>(object) != nullptr) {
                return PlaceByName(iconic.m_Plans, object, "monitormap", "map");
            }
            if (auto* plan = dynamic_cast<CPlan*>(object)) {
                return PlaceByName(iconic.m_Plans, object, plan->m_String2, "map");
            }
            return std::nullopt;
        },
        repairs.m_dropped);
    if (repairs.m_notes.empty()) {
        return; // nothing taken out of a list
    }
    // The recorders of the lists that lost an entry.
    iconic.m_MonitorScreen.RebuildRecorders();
    const std::unordered_set<CObject*> dropped(repairs.m_dropped.begin(), repairs.m_dropped.end());
    for (CObject* object : ar.LoadedObjects()) {
        if (auto* plan = As<CPlan>(object); plan != nullptr && dropped.count(object) == 0) {
            plan->m_SiteList.RebuildRecorders();
        }
    }
}

void CLocatorDoc::RepairNonIconic(CArchive& ar, NonIconicFileCollections& nonIconic,
                                  FileRepairs& repairs) {
    Repairer repairer(ar, repairs.m_notes);
    repairer.OwnWordMap(nonIconic.m_Keypads, "keypad record", Holder::Collection);
    repairer.OwnWordMap(nonIconic.m_Schedules, "schedule map", Holder::Collection);
    for (const auto& [owner, object] : nonIconic.m_Schedules) {
        // The schedules belong to m_Schedules with their map (a map elsewhere owns nothing).
        repairer.OwnWordMap(static_cast<CMapWordToOb&>(*object), "schedule", Holder::Collection,
                            object);
    }
    repairer.OwnWordMap(nonIconic.m_ScheduleGroups, "schedule group", Holder::Collection);
    Settle(
        repairer,
        [&](CObject* object) -> std::optional<std::pair<Place, Holder>> {
            if (dynamic_cast<CInitSetup*>(object) != nullptr) {
                if (nonIconic.m_Keypads.Get(kInitSetupKey) != nullptr) {
                    return std::nullopt;
                }
                nonIconic.m_Keypads.SetAt(kInitSetupKey, object);
                return std::pair{Place{"keypad record", kInitSetupKey, {}, nullptr},
                                 Holder::Collection};
            }
            if (dynamic_cast<CKeypad*>(object) != nullptr ||
                dynamic_cast<CDialUp*>(object) != nullptr) {
                return PlaceByNumber(nonIconic.m_Keypads, object, "keypad record",
                                     Holder::Collection);
            }
            return std::nullopt;
        },
        repairs.m_dropped);
}
