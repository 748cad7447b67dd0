// A map renamed everywhere it is named: a name left behind would take the map from every
// operator whose rights name it, and leave links that lead nowhere.

#include "console/document/CLocatorDoc.h"

#include "console/site/CMapIcon.h"
#include "console/site/CPlan.h"
#include "console/site/CUserSetup.h"

#include <algorithm>
#include <array>

namespace {

// The type tags of the sites that carry the name of the map they are on: map links, preset
// icons, fixed and dome cameras, auxiliary sites, alarm sites.
constexpr std::array<uint8_t, 6> kCarryMapName = {3, 4, 5, 9, 12, 14};

void RenameOnSite(CObject* object, const std::string& from, const std::string& to,
                  bool onRenamedMap) {
    auto* site = dynamic_cast<CSite*>(object);
    if (!site) {
        return;
    }
    if (onRenamedMap && std::find(kCarryMapName.begin(), kCarryMapName.end(), site->m_Byte) !=
                            kCarryMapName.end()) {
        site->m_String2 = to;
    }
    if (dynamic_cast<CMapIcon*>(site) && site->m_String3 == from) {
        site->m_String3 = to;
    }
}

void RenameOnList(CSiteList& list, const std::string& from, const std::string& to,
                  bool onRenamedMap) {
    for (CObject* object : list) {
        RenameOnSite(object, from, to, onRenamedMap);
    }
}

} // namespace

bool CLocatorDoc::RenameMap(const std::string& from, const std::string& to) {
    auto* map = dynamic_cast<CPlan*>(m_Plans.Get(from));
    if (!map || to.empty() || to == kMonitorMapKey || FindAnyPlan(to) != nullptr) {
        return false;
    }
    CollectionChange change(*this);
    for (const auto& [key, object] : m_Plans) {
        if (auto* plan = dynamic_cast<CPlan*>(object)) {
            RenameOnList(plan->m_SiteList, from, to, plan == map);
        }
    }
    RenameOnList(m_MonitorScreen, from, to, false);
    if (!m_bWithheldRestored) {
        for (WithheldSites::Map& withheld : m_Withheld.maps) {
            if (auto* plan = dynamic_cast<CPlan*>(withheld.plan)) {
                RenameOnList(plan->m_SiteList, from, to, false);
            }
        }
        for (WithheldSites::Listed& listed : m_Withheld.listed) {
            const bool onRenamedMap = listed.mapKey == from;
            RenameOnSite(listed.site, from, to, onRenamedMap);
            if (onRenamedMap) {
                listed.mapKey = to;
            }
        }
        for (WithheldSites::ScreenSite& screen : m_Withheld.screen) {
            RenameOnSite(screen.site, from, to, false);
        }
    }
    for (const auto& [fullName, object] : m_Users) {
        auto* user = dynamic_cast<CUserSetup*>(object);
        if (user && user->m_Maps.RemoveKey(from)) {
            user->m_Maps.SetAt(to, to);
        }
    }
    map->m_String2 = to;
    m_Plans.RemoveKey(from);
    m_Plans.SetAt(to, map);
    RebuildPlanArrays();
    return true;
}
