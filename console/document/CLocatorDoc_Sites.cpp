// Sites made by the document (icons placed on a map, new maps), the caption of the selected
// site, and the removal of site records that no map shows.

#include "console/document/CLocatorDoc.h"

#include "console/services/CLogEntry.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CMapIcon.h"
#include "console/site/CMonitorSite.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CPresetIcon.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/DisplayInfo.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"

#include <functional>
#include <string>
#include <unordered_set>

namespace {

// The `kind` argument of CreateSiteObject is compared with these values. For the map link, preset
// icon and plain icon the same number is also the tag given to the new object (3, 4 and 17), but
// the monitor takes its tag from CMonitorSite::kTypeTag.
enum SiteKind : int {
    KindMonitor = 1,
    KindMapLink = 3,
    KindPresetIcon = 4,
    KindMap = 13,
    KindPlainIcon = 17,
};

constexpr uint16_t kUniversalMuxCode = 105;
constexpr uint16_t kMultiplexerCode = 104;
constexpr uint8_t kMapLinkTag = 3;
constexpr uint8_t kPresetIconTag = 4;
constexpr uint8_t kPlainIconTag = 17;

} // namespace

// Returns the new site only when it was put on the current list. A map is stored in m_Plans
// instead, so KindMap gives nullptr on success as well as on a taken name, and callers can't tell
// the two apart by the result.
CSite* CLocatorDoc::CreateSiteObject(CPoint location, const std::string& name, int kind,
                                     uint16_t code, uint16_t number, const std::string& mapName,
                                     const std::string& secondText, uint16_t kindWord) {
    if (kind == KindMap) {
        // A name another map holds (one this user may not see among them) is never taken
        // over: the map it names would be lost.
        if (FindAnyPlan(mapName) != nullptr) {
            CLogEntry("Map not created, its name is taken:", mapName);
            AfxMessageBox(mor::Format("Map %s exists already.", mapName.c_str()),
                          MB_OK | MB_ICONEXCLAMATION);
            return nullptr;
        }
        // The flag is 1 only for a map with an empty `name` on a screen whose height is not 480; a
        // named map gets 0 at every height.
        const uint16_t builtInPicture =
            name.empty() && GetSystemMetrics(SM_CYSCREEN) != 480 ? 1 : 0;
        CollectionChange change(*this);
        m_Plans.SetAt(mapName, new CPlan(CPoint(0, 0), name, code, 0, mapName, "", "",
                                         builtInPicture, 0, CPlan::kTypeTag));
        RebuildPlanArrays();
        return nullptr;
    }
    // The kinds below are placed on the current list, so without one nothing is built. A new map
    // needs no current list and was dealt with before this check.
    if (m_pCurrentList == nullptr) {
        return nullptr;
    }
    CSite* site = nullptr;
    switch (kind) {
    case KindMonitor:
        if (code == kUniversalMuxCode) {
            // The universal multiplexer's sheet made the object already.
            site = m_pNewSite;
            if (site == nullptr) {
                return nullptr;
            }
            site->m_Location = location;
            site->m_String1 = name + "\tMonitor";
            site->m_Word1 = code;
        } else {
            site = new CMonitorSite(location, name + "\tMonitor", code, number, "", "", "", 0, 0,
                                    CMonitorSite::kTypeTag);
        }
        // Only codes 104 and 105 carry `kindWord` into m_Word4; with other monitor codes the
        // argument is dropped.
        if (code == kMultiplexerCode || code == kUniversalMuxCode) {
            site->m_Word4 = kindWord;
        }
        // The object taken from m_pNewSite did not pass through the constructor call above, so the
        // tag is set here for both branches.
        site->m_Byte = CMonitorSite::kTypeTag;
        break;
    case KindMapLink:
        site = new CMapIcon(location, name, code, 0, mapName, secondText, "", 0, 0, kMapLinkTag);
        break;
    case KindPresetIcon:
        site = new CPresetIcon(location, name + "\tPreset", code, number, mapName, "", "", kindWord,
                               0, kPresetIconTag);
        break;
    case KindPlainIcon:
        site = new CSite(location, "", code, 0, "", "", "", 0, 0, kPlainIconTag);
        break;
    // An unlisted kind, such as 2, leaves before the list is touched or the file is saved.
    default:
        return nullptr;
    }
    {
        // The inner block ends `change` before SaveIconicFile runs.
        CollectionChange change(*this);
        m_pCurrentList->AddTail(site);
        m_pCurrentList->RebuildRecorders();
    }
    // Saving one file leaves the mark of changes still unsaved elsewhere as it is.
    SaveIconicFile();
    return site;
}

// The auxiliary site comes first, with the live camera added behind it: site 12 named "Gate" with
// camera 3 live reads "Site 12 Gate/  Cam. 3 ". The camera's own name appears only when no
// auxiliary site is current.
std::string CLocatorDoc::GetCurrentSiteCaption() const {
    if (m_pCurrentAuxSite != nullptr) {
        std::string caption = mor::Format("Site %u ", unsigned(m_pCurrentAuxSite->m_Word2)) +
                              m_pCurrentAuxSite->m_String1;
        if (m_pLiveCamera != nullptr) {
            caption += mor::Format("/  Cam. %u ", unsigned(m_pLiveCamera->m_Word2));
        }
        return caption;
    }
    if (m_pLiveCamera != nullptr) {
        return mor::Format("Camera %u ", unsigned(m_pLiveCamera->m_Word2)) +
               m_pLiveCamera->m_String1;
    }
    return "No Current Site";
}

// Deletes the icons on `plan` whose number is no longer a key in the collection for their tag, and
// returns how many went. The lookup goes by number, not by pointer. With no user, nothing is
// removed and the result is 0.
int CLocatorDoc::RemoveOrphanIcons(CPlan& plan, CUserSetup* user) {
    constexpr uint8_t kFixedCameraTag = 5;
    constexpr uint8_t kDomeTag = 9;
    constexpr uint8_t kAuxSiteTag = 12;
    constexpr uint8_t kAlarmTag = 14;
    if (user == nullptr) {
        return 0;
    }
    int removed = 0;
    for (auto it = plan.m_SiteList.begin(); it != plan.m_SiteList.end();) {
        auto* site = dynamic_cast<CSite*>(*it);
        // Objects that are no CSite have no tag or number to check, so they stay on the list.
        if (site == nullptr) {
            ++it;
            continue;
        }
        const bool camera = site->m_Byte == kFixedCameraTag || site->m_Byte == kDomeTag;
        const bool orphan =
            (camera && m_Cameras.Get(site->m_Word2) == nullptr) ||
            (site->m_Byte == kAuxSiteTag && m_AuxSites.Get(site->m_Word2) == nullptr) ||
            (site->m_Byte == kAlarmTag && m_AlarmSites.Get(site->m_Word2) == nullptr);
        if (!orphan) {
            ++it;
            continue;
        }
        // RemoveAt yields the next position, so the loop must not advance again here. The site
        // itself stays usable until the delete below.
        it = plan.m_SiteList.RemoveAt(it);
        // Auxiliary sites and alarm contacts share their numbers with cameras: only a camera
        // takes a camera right with it.
        if (camera) {
            // Camera rights are keyed by the number in decimal text, so camera 42 is removed as
            // "42".
            user->m_Cameras.RemoveKey(std::to_string(site->m_Word2));
        }
        if (m_pLiveCamera != nullptr && static_cast<CSite*>(m_pLiveCamera) == site) {
            m_pLiveCamera = nullptr;
        }
        // m_pCurrentButtons can point inside the dome object, at its m_Buttons member, and would
        // dangle once the dome is deleted.
        if (auto* dome = dynamic_cast<CPTZCmraSite*>(site);
            dome != nullptr && m_pCurrentButtons == &dome->m_Buttons) {
            m_pCurrentButtons = nullptr;
        }
        delete site;
        ++removed;
    }
    if (removed > 0) {
        SetModifiedFlag();
    }
    return removed;
}

// Works the other way round from RemoveOrphanIcons: it starts from the numbered records and
// deletes those that no list holds by pointer and that their named map does not show by number and
// tag.
void CLocatorDoc::RemoveOrphanSites() {
    CollectionChange change(*this);
    // Every site that a map's list holds, the withheld maps' too: such a site is shown by a
    // map, whatever map its record names, and deleting it would leave that list pointing at
    // nothing.
    std::unordered_set<const CObject*> listed;
    const auto addList = [&listed](const CObject* object) {
        if (const auto* plan = dynamic_cast<const CPlan*>(object)) {
            for (const CObject* site : plan->m_SiteList) {
                listed.insert(site);
            }
        }
    };
    for (const auto& entry : m_Plans) {
        addList(entry.second);
    }
    for (const WithheldSites::Map& map : m_Withheld.maps) {
        addList(map.plan);
    }
    for (const CObject* site : m_MonitorScreen) {
        listed.insert(site);
    }
    // Whether the map the site names holds a site of one of `tags` with its number.
    const auto shown = [this](const CSite& site, uint16_t number,
                              std::initializer_list<uint8_t> tags) {
        // A record naming a map that can't be found counts as not shown; only its presence in
        // `listed` can then keep it.
        const auto* plan = dynamic_cast<const CPlan*>(FindAnyPlan(site.m_String2));
        if (plan == nullptr) {
            return false;
        }
        for (const CObject* object : plan->m_SiteList) {
            const auto* other = dynamic_cast<const CSite*>(object);
            if (other == nullptr || other->m_Word2 != number) {
                continue;
            }
            // The number alone is not enough, as camera 7 and auxiliary site 7 may both exist; the
            // tag must match too.
            for (uint8_t tag : tags) {
                if (other->m_Byte == tag) {
                    return true;
                }
            }
        }
        return false;
    };
    bool camerasChanged = false;
    bool auxChanged = false;
    // Returns true only when a record was deleted. An object that is no CSite is kept by `listed`
    // alone.
    const auto prune = [&](CMapWordToOb& map, uint16_t number,
                           std::initializer_list<uint8_t> tags) {
        CObject* object = map.Get(number);
        const auto* site = dynamic_cast<const CSite*>(object);
        if (object == nullptr || listed.count(object) != 0 ||
            (site != nullptr && shown(*site, number, tags))) {
            return false;
        }
        // The key and the document's pointers are dropped while the object still exists, so that
        // nothing refers to it after the delete.
        map.RemoveKey(number);
        ForgetPointersTo(object);
        delete object;
        SetModifiedFlag(TRUE);
        return true;
    };
    for (int n = 0; n < kSiteKeys; ++n) {
        const auto number = static_cast<uint16_t>(n);
        prune(m_AlarmSites, number, {CAlarmSite::kTypeTag});
        // `|=` runs prune for every number; a short-circuiting `||` with the flag on the left
        // would stop pruning after the first deletion.
        camerasChanged |= prune(m_Cameras, number, {5, 9});
        auxChanged |= prune(m_AuxSites, number, {CAuxSite::kTypeTag});
    }
    // Relinking waits until the loop is over, so it runs once however many cameras went.
    if (camerasChanged) {
        RelinkCameras();
    }
    if (auxChanged) {
        RebuildAlarmToAuxSite();
    }
}
