// Clearing the document: which collection deletes which object, each exactly once.

#include "console/core/LocatDoc.h"

#include "console/core/CAuxSite.h"
#include "console/core/CDialUp.h"
#include "console/core/CMapIcon.h"
#include "console/core/CMonitorSite.h"
#include "console/core/CPTZCmraSite.h"
#include "console/core/CPlan.h"
#include "console/core/CPresetIcon.h"
#include "console/core/CUnivMux.h"
#include "console/core/CVorn.h"
#include "platform/base/Format.h"

#include <unordered_set>

namespace {

// Objects in the order they are met, each once.
class OnceList {
public:
    // Null is dropped, and an object met again keeps the place of its first meeting. The callers
    // rely on this: they walk the same collections twice and get no duplicates.
    void Add(CObject* object) {
        if (object != nullptr && m_seen.insert(object).second) {
            m_objects.push_back(object);
        }
    }
    // Moves the result out, so this is the last call on a list.
    std::vector<CObject*> Take() { return std::move(m_objects); }

private:
    std::unordered_set<CObject*> m_seen;
    std::vector<CObject*> m_objects;
};

// The sites a map's list owns: map icons, preset icons, monitors, plain icons and recorders.
// The others (alarm sites, cameras, auxiliary sites) belong to the document's maps.
bool ListOwns(const CObject* object) {
    // These three classes count as owned whatever their m_Word1 holds; for other sites that word
    // decides.
    if (dynamic_cast<const CMapIcon*>(object) != nullptr ||
        dynamic_cast<const CPresetIcon*>(object) != nullptr ||
        dynamic_cast<const CMonitorSite*>(object) != nullptr) {
        return true;
    }
    const auto* site = dynamic_cast<const CSite*>(object);
    if (site == nullptr) {
        return false;
    }
    // The icon code alone decides here: a site with 76 belongs to the list, one with 77 does not.
    switch (site->m_Word1) {
    case 75:
    case 76:
    case 79:
    case 80:
        return true;
    default:
        return false;
    }
}

// Takes a map's values without looking at the keys. Run after the walk by key, it adds just what
// that walk left out.
void AddValues(OnceList& list, const CMapWordToOb& map) {
    for (const auto& entry : map) {
        list.Add(entry.second);
    }
}

// The objects a site deletes itself, with whatever those own in turn.
void AddOwnedChildren(CObject* object, std::vector<CObject*>& children) {
    // The children of this object take the places from first up to last, and the recursion appends
    // theirs behind. With 2 entries present and 3 menu entries added, the loop visits 2 to 4, and
    // grandchildren start at 5. Indexes are used because the growing vector may move its storage.
    // Null entries are stored too, so the caller has to skip them.
    const size_t first = children.size();
    if (auto* aux = dynamic_cast<CAuxSite*>(object)) {
        for (const auto& entry : aux->m_Buttons) {
            children.push_back(entry.second);
        }
    } else if (auto* dome = dynamic_cast<CPTZCmraSite*>(object)) {
        for (const auto& entry : dome->m_Buttons) {
            children.push_back(entry.second);
        }
    } else if (auto* mux = dynamic_cast<CUnivMux*>(object)) {
        for (CObject* entry : mux->m_MenuItems) {
            children.push_back(entry);
        }
    } else if (auto* dialUp = dynamic_cast<CDialUp*>(object)) {
        for (const auto& entry : dialUp->m_Objects) {
            children.push_back(entry.second);
        }
    }
    const size_t last = children.size();
    for (size_t i = first; i < last; ++i) {
        if (children[i] != nullptr) {
            AddOwnedChildren(children[i], children);
        }
    }
}

} // namespace

// The three OwnedObjects functions only list and delete nothing; the order of the list is the
// order in which DeleteObjects will delete.
std::vector<CObject*> CLocatorDoc::OwnedObjects(const UserFileCollections& users) {
    OnceList list;
    for (const auto& entry : users.m_Users) {
        list.Add(entry.second);
    }
    return list.Take();
}

// Works in two rounds. The first sets the order: each map's own sites and then the map, the
// document's sites by key, the monitor screen. The second goes through the same collections
// without limits and picks up the remainder, with the recorders last.
std::vector<CObject*> CLocatorDoc::OwnedObjects(const IconicFileCollections& iconic,
                                                const std::vector<CVorn*>& recorders) {
    OnceList list;
    // Each map with the sites its list owns.
    for (const auto& entry : iconic.m_Plans) {
        if (const auto* plan = dynamic_cast<const CPlan*>(entry.second)) {
            for (CObject* site : plan->m_SiteList) {
                if (ListOwns(site)) {
                    list.Add(site);
                }
            }
        }
        // Added outside the cast, so a value that is not a CPlan is still deleted, and a plan
        // comes after the sites its list owns.
        list.Add(entry.second);
    }
    // The last alarm key is included, while the site and switcher limits are exclusive. At each
    // key the alarm sites come first, then camera, auxiliary site and switcher; a key without an
    // entry gives null, which the list ignores.
    for (int key = 0; key <= kLastAlarmKey; ++key) {
        const auto word = static_cast<uint16_t>(key);
        list.Add(iconic.m_AlarmSites.Get(word));
        list.Add(iconic.m_OffMapAlarms.Get(word));
        if (key < kSiteKeys) {
            list.Add(iconic.m_Cameras.Get(word));
            list.Add(iconic.m_AuxSites.Get(word));
        }
        if (key < kSwitcherKeys) {
            list.Add(iconic.m_Switchers.Get(word));
        }
    }
    for (CObject* site : iconic.m_MonitorScreen) {
        list.Add(site);
    }
    // Entries outside the key ranges (a damaged or hand-made file), sites of a map's list that
    // no document map holds, and recorders whose map was dropped at login would otherwise
    // never be deleted.
    AddValues(list, iconic.m_AlarmSites);
    AddValues(list, iconic.m_OffMapAlarms);
    AddValues(list, iconic.m_Cameras);
    AddValues(list, iconic.m_AuxSites);
    AddValues(list, iconic.m_Switchers);
    // This time ListOwns is not asked: a camera in a plan's list normally stands in the list
    // already through m_Cameras, and is added here only if it did not.
    for (const auto& entry : iconic.m_Plans) {
        if (const auto* plan = dynamic_cast<const CPlan*>(entry.second)) {
            for (CObject* site : plan->m_SiteList) {
                list.Add(site);
            }
        }
    }
    for (CVorn* recorder : recorders) {
        list.Add(recorder);
    }
    return list.Take();
}

std::vector<CObject*> CLocatorDoc::OwnedObjects(const NonIconicFileCollections& nonIconic) {
    OnceList list;
    for (int key = 0; key <= kLastAlarmKey; ++key) {
        const auto word = static_cast<uint16_t>(key);
        if (key < kSwitcherKeys) {
            list.Add(nonIconic.m_Keypads.Get(word));
        }
        // The schedule map after its schedules.
        if (auto* schedules = dynamic_cast<CMapWordToOb*>(nonIconic.m_Schedules.Get(word))) {
            for (const auto& [inner, schedule] : *schedules) {
                if (inner < kScheduleKeys) {
                    list.Add(schedule);
                }
            }
            list.Add(schedules);
        }
        list.Add(nonIconic.m_ScheduleGroups.Get(word));
    }
    // What lies outside the key ranges.
    AddValues(list, nonIconic.m_Keypads);
    // Inner keys from kScheduleKeys up, outer keys past the last alarm key and values that are no
    // maps get in only here.
    for (const auto& entry : nonIconic.m_Schedules) {
        if (auto* schedules = dynamic_cast<CMapWordToOb*>(entry.second)) {
            AddValues(list, *schedules);
        }
        list.Add(entry.second);
    }
    AddValues(list, nonIconic.m_ScheduleGroups);
    return list.Take();
}

// Expects objects that no site in the list deletes itself, which CheckOwnership verifies for a
// loaded file. The set compares addresses only, so a pointer that appears twice is recognised
// without touching the object already deleted.
void CLocatorDoc::DeleteObjects(const std::vector<CObject*>& objects) {
    // Buttons, menu entries and dial-up objects go with the site that owns them.
    std::unordered_set<CObject*> deleted;
    for (CObject* object : objects) {
        if (object != nullptr && deleted.insert(object).second) {
            delete object;
        }
    }
}

// Checks after loading that deletion will reach each object exactly once. The objects in `owned`
// are deleted directly and their children by the site above them, so the two groups must not
// overlap and together must cover everything the archive loaded.
void CLocatorDoc::CheckOwnership(CArchive& ar, const std::vector<CObject*>& owned) {
    const std::unordered_set<CObject*> top(owned.begin(), owned.end());
    std::vector<CObject*> children;
    for (CObject* object : owned) {
        AddOwnedChildren(object, children);
    }
    std::unordered_set<CObject*> held = top;
    for (CObject* child : children) {
        if (child == nullptr) {
            continue;
        }
        // Such an object would be deleted twice, once by its site and once from the list.
        if (top.count(child) != 0) {
            ar.Fail(mor::Format("an object of class %s held once, found it owned by a site and "
                                "listed in a collection too",
                                child->GetRuntimeClass()->m_lpszClassName));
        }
        held.insert(child);
    }
    // The reverse case: a loaded object in neither group would never be deleted.
    for (CObject* object : ar.LoadedObjects()) {
        if (held.count(object) == 0) {
            ar.Fail(mor::Format("every object held by a collection, found an object of class %s "
                                "that none holds",
                                object->GetRuntimeClass()->m_lpszClassName));
        }
    }
}
