// What a login of a user without "Program Button" takes out of the document: the maps the user
// may not see, the cameras, monitors and map links on the maps he sees that are not his, the
// cameras not granted to him and the monitors of the monitor screen that are not his. The
// console then works on what is left, as it always did; the rest is kept aside here, unseen,
// and every save of the iconic file writes it back in its place, so that a save made during
// such a login never loses what other users set up.

#include "console/document/CLocatorDoc.h"

#include "console/site/CBaseCameraSite.h"
#include "console/site/CMapIcon.h"
#include "console/site/CMonitorSite.h"
#include "console/site/CPlan.h"
#include "console/site/CUserSetup.h"
#include "platform/base/Check.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_set>

namespace {

constexpr const char* kMonitorMap = "monitormap";
constexpr uint8_t kFixedCameraTag = 5;
constexpr uint8_t kDomeTag = 9;
constexpr uint8_t kMonitorPlanTag = 0;
// Map links that every user keeps: the navigation icons and the link to the monitor plan.
constexpr uint16_t kKeptLinkCodes[] = {91, 92, 95};

using ObjectSet = std::unordered_set<const CObject*>;

void AddValues(ObjectSet& set, const CMapWordToOb& map) {
    for (const auto& entry : map) {
        set.insert(entry.second);
    }
}

// Whether `user` may not see `site` on a map he sees.
bool HiddenOnSeenMap(const CUserSetup& user, const CSite& site) {
    const std::string number = std::to_string(site.m_Word2);
    if (site.m_Byte == kFixedCameraTag || site.m_Byte == kDomeTag) {
        return !user.m_Cameras.Contains(number);
    }
    if (dynamic_cast<const CMonitorSite*>(&site) != nullptr) {
        return !user.m_Monitors.Contains(number);
    }
    if (dynamic_cast<const CMapIcon*>(&site) != nullptr) {
        const bool kept = std::find(std::begin(kKeptLinkCodes), std::end(kKeptLinkCodes),
                                    site.m_Word1) != std::end(kKeptLinkCodes);
        return !kept && !user.m_Maps.Contains(site.m_String3);
    }
    return false;
}

CObList::iterator At(CObList& list, size_t index) {
    auto position = list.begin();
    std::advance(position, std::min(index, static_cast<size_t>(list.GetCount())));
    return position;
}

} // namespace

bool CLocatorDoc::HasWithheldSites() const {
    return !m_Withheld.empty();
}

void CLocatorDoc::TrimForUser(CUserSetup& user) {
    CollectionChange change(*this);
    if (!m_Withheld.empty()) {
        // Trimmed once already (the re-read empties the store): put it all back first.
        std::string refusal;
        RestoreWithheld(refusal);
        MOR_CHECK(refusal.empty(), return );
        m_Withheld = WithheldSites{};
        m_bWithheldRestored = false;
    }
    // The monitor plan is named so, and every user sees it.
    for (const auto& [key, object] : m_Plans) {
        auto* site = dynamic_cast<CSite*>(object);
        if (site == nullptr) {
            continue;
        }
        if (site->m_Byte == kMonitorPlanTag) {
            site->m_String2 = kMonitorMap;
        }
        if (site->m_String2 == kMonitorMap && !user.m_Maps.Contains(kMonitorMap)) {
            user.m_Maps.SetAt(kMonitorMap, kMonitorMap);
        }
    }

    ObjectSet shared;
    AddValues(shared, m_AlarmSites);
    AddValues(shared, m_OffMapAlarms);
    AddValues(shared, m_AuxSites);
    AddValues(shared, m_Cameras);

    std::vector<std::string> hiddenMaps;
    for (const auto& [key, object] : m_Plans) {
        if (!user.m_Maps.Contains(key)) {
            hiddenMaps.push_back(key);
            continue;
        }
        auto* plan = dynamic_cast<CPlan*>(object);
        if (plan == nullptr) {
            continue;
        }
        CSiteList& list = plan->m_SiteList;
        size_t index = 0;
        for (auto position = list.begin(); position != list.end(); ++index) {
            auto* site = dynamic_cast<CSite*>(*position);
            if (site != nullptr && HiddenOnSeenMap(user, *site)) {
                m_Withheld.listed.push_back({key, plan, site, index, shared.count(site) != 0});
                position = list.RemoveAt(position);
            } else {
                ++position;
            }
        }
        list.RebuildRecorders();
    }
    for (const std::string& key : hiddenMaps) {
        WithheldSites::Map map{key, m_Plans.Get(key), {}};
        if (auto* plan = dynamic_cast<CPlan*>(map.plan)) {
            for (CObject* site : plan->m_SiteList) {
                if (shared.count(site) != 0) {
                    map.shared.push_back(site);
                }
            }
        }
        if (map.plan == m_pCurrentMap) {
            m_pCurrentMap = nullptr;
            m_pCurrentList = nullptr;
        }
        m_Withheld.maps.push_back(std::move(map));
        m_Plans.RemoveKey(key);
    }
    for (int number = 0; number < kSiteKeys; ++number) {
        const auto key = static_cast<uint16_t>(number);
        CObject* camera = m_Cameras.Get(key);
        if (camera != nullptr && !user.m_Cameras.Contains(std::to_string(number))) {
            if (camera == m_pLiveCamera) {
                m_pLiveCamera = nullptr;
            }
            m_Withheld.cameras.push_back({key, camera});
            m_Cameras.RemoveKey(key);
        }
    }
    size_t index = 0;
    for (auto position = m_MonitorScreen.begin(); position != m_MonitorScreen.end(); ++index) {
        auto* site = dynamic_cast<CSite*>(*position);
        if (site != nullptr && !user.m_Monitors.Contains(std::to_string(site->m_Word2)) &&
            site->m_Word1 != 95 && site->m_Word1 != 102) {
            m_Withheld.screen.push_back({site, index});
            position = m_MonitorScreen.RemoveAt(position);
        } else {
            ++position;
        }
    }
    m_MonitorScreen.RebuildRecorders();
    RebuildPlanArrays();
    RelinkCameras();
}

void CLocatorDoc::PruneWithheld() {
    if (m_Withheld.empty()) {
        return;
    }
    // A shared site is held by a document map; one that some operation has deleted meanwhile
    // must not be written, nor deleted twice.
    ObjectSet held;
    AddValues(held, m_AlarmSites);
    AddValues(held, m_OffMapAlarms);
    AddValues(held, m_AuxSites);
    AddValues(held, m_Cameras);
    for (const WithheldSites::Camera& camera : m_Withheld.cameras) {
        held.insert(camera.camera);
    }
    for (WithheldSites::Map& map : m_Withheld.maps) {
        auto* plan = dynamic_cast<CPlan*>(map.plan);
        std::erase_if(map.shared, [&](CObject* site) {
            if (held.count(site) != 0) {
                return false;
            }
            if (plan != nullptr) {
                if (auto position = plan->m_SiteList.Find(site);
                    position != plan->m_SiteList.end()) {
                    plan->m_SiteList.RemoveAt(position);
                }
            }
            return true;
        });
    }
    std::erase_if(m_Withheld.listed, [&](const WithheldSites::Listed& entry) {
        return entry.shared && held.count(entry.site) == 0;
    });
}

std::vector<CObject*> CLocatorDoc::WithheldObjects() const {
    std::vector<CObject*> objects;
    for (const WithheldSites::Map& map : m_Withheld.maps) {
        objects.push_back(map.plan);
        if (const auto* plan = dynamic_cast<const CPlan*>(map.plan)) {
            for (CObject* site : plan->m_SiteList) {
                objects.push_back(site);
            }
        }
    }
    for (const WithheldSites::Listed& entry : m_Withheld.listed) {
        objects.push_back(entry.site);
    }
    for (const WithheldSites::Camera& camera : m_Withheld.cameras) {
        objects.push_back(camera.camera);
    }
    for (const WithheldSites::ScreenSite& site : m_Withheld.screen) {
        objects.push_back(site.site);
    }
    return objects;
}

CSite* CLocatorDoc::FindAnyPlan(const std::string& name) const {
    if (CObject* plan = m_Plans.Get(name)) {
        return dynamic_cast<CSite*>(plan);
    }
    if (m_bWithheldRestored) {
        return nullptr;
    }
    for (const WithheldSites::Map& map : m_Withheld.maps) {
        if (map.key == name) {
            return dynamic_cast<CSite*>(map.plan);
        }
    }
    return nullptr;
}

CLocatorDoc::RestoredSites CLocatorDoc::RestoreWithheld(std::string& refusal) {
    RestoredSites restored;
    refusal.clear();
    if (m_bWithheldRestored) {
        return restored;
    }
    PruneWithheld();
    // Refused before anything moves: a map or camera made meanwhile under the name or number
    // of one this user cannot see would replace it.
    for (const WithheldSites::Map& map : m_Withheld.maps) {
        if (CObject* present = m_Plans.Get(map.key); present != nullptr && present != map.plan) {
            refusal = mor::Format("a name of its own for the new map \"%s\" (a map of that name "
                                  "is kept for other users)",
                                  map.key.c_str());
            return restored;
        }
    }
    for (const WithheldSites::Camera& camera : m_Withheld.cameras) {
        if (CObject* present = m_Cameras.Get(camera.number);
            present != nullptr && present != camera.camera) {
            refusal = mor::Format("a number of its own for the new camera %u (camera %u is kept "
                                  "for other users)",
                                  unsigned(camera.number), unsigned(camera.number));
            return restored;
        }
    }
    m_bWithheldRestored = true;
    for (size_t i = 0; i < m_Withheld.maps.size(); ++i) {
        m_Plans.SetAt(m_Withheld.maps[i].key, m_Withheld.maps[i].plan);
        restored.maps.push_back(i);
    }
    for (size_t i = 0; i < m_Withheld.cameras.size(); ++i) {
        m_Cameras.SetAt(m_Withheld.cameras[i].number, m_Withheld.cameras[i].camera);
        restored.cameras.push_back(i);
    }
    // In the order they were taken out, so each goes back to its place in an unchanged list.
    for (size_t i = 0; i < m_Withheld.listed.size(); ++i) {
        const WithheldSites::Listed& entry = m_Withheld.listed[i];
        if (m_Plans.Get(entry.mapKey) != entry.plan) {
            continue; // the map itself is gone: so are its sites
        }
        CSiteList& list = entry.plan->m_SiteList;
        list.InsertBefore(At(list, entry.index), entry.site);
        restored.listed.push_back(i);
    }
    for (size_t i = 0; i < m_Withheld.screen.size(); ++i) {
        const WithheldSites::ScreenSite& entry = m_Withheld.screen[i];
        m_MonitorScreen.InsertBefore(At(m_MonitorScreen, entry.index), entry.site);
        restored.screen.push_back(i);
    }
    return restored;
}

void CLocatorDoc::WithholdAgain(const RestoredSites& restored) {
    for (auto i = restored.listed.rbegin(); i != restored.listed.rend(); ++i) {
        const WithheldSites::Listed& entry = m_Withheld.listed[*i];
        CSiteList& list = entry.plan->m_SiteList;
        if (auto position = list.Find(entry.site); position != list.end()) {
            list.RemoveAt(position);
        }
        list.RebuildRecorders();
    }
    for (auto i = restored.screen.rbegin(); i != restored.screen.rend(); ++i) {
        if (auto position = m_MonitorScreen.Find(m_Withheld.screen[*i].site);
            position != m_MonitorScreen.end()) {
            m_MonitorScreen.RemoveAt(position);
        }
    }
    m_MonitorScreen.RebuildRecorders();
    for (size_t i : restored.cameras) {
        const WithheldSites::Camera& camera = m_Withheld.cameras[i];
        if (m_Cameras.Get(camera.number) == camera.camera) {
            m_Cameras.RemoveKey(camera.number);
        }
    }
    for (size_t i : restored.maps) {
        const WithheldSites::Map& map = m_Withheld.maps[i];
        if (m_Plans.Get(map.key) == map.plan) {
            m_Plans.RemoveKey(map.key);
        }
    }
    m_bWithheldRestored = false;
    RebuildPlanArrays();
    RelinkCameras();
}

void CLocatorDoc::SerializeIconicWithWithheld(CArchive& ar) {
    // One change for the snapshot: what the serial thread sees stays the trimmed document.
    CollectionChange change(*this);
    std::string refusal;
    const RestoredSites restored = RestoreWithheld(refusal);
    if (!refusal.empty()) {
        ar.Fail(refusal);
    }
    try {
        SerializeIconic(ar, *this);
    } catch (...) {
        WithholdAgain(restored);
        throw;
    }
    WithholdAgain(restored);
}
