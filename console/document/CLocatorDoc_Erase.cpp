// Erasing sites a check of the data found wrong: each goes from the document's maps and from
// every map's list that shows it, whatever map its record names, so no list is left pointing
// at a deleted site.

#include "console/document/CLocatorDoc.h"

#include "console/site/CAuxSite.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CPlan.h"

#include <algorithm>

namespace {

void RemoveFrom(CObList& list, const CObject* site) {
    for (auto it = list.Find(site); it != list.end(); it = list.Find(site)) {
        list.RemoveAt(it);
    }
}

bool RemoveValue(CMapWordToOb& map, const CObject* site) {
    bool removed = false;
    for (auto it = map.begin(); it != map.end();) {
        const auto next = std::next(it);
        if (it->second == site) {
            removed |= map.RemoveKey(it->first);
        }
        it = next;
    }
    return removed;
}

} // namespace

void CLocatorDoc::EraseSites(const std::vector<CSite*>& sites) {
    if (sites.empty()) {
        return;
    }
    CollectionChange change(*this);
    bool camerasChanged = false;
    bool auxChanged = false;
    std::vector<const CSite*> erased;
    for (CSite* site : sites) {
        // A site named twice is deleted once.
        if (site == nullptr || std::find(erased.begin(), erased.end(), site) != erased.end()) {
            continue;
        }
        erased.push_back(site);
        camerasChanged |= RemoveValue(m_Cameras, site);
        auxChanged |= RemoveValue(m_AuxSites, site);
        RemoveValue(m_AlarmSites, site);
        RemoveValue(m_OffMapAlarms, site);
        for (const auto& entry : m_Plans) {
            if (auto* plan = dynamic_cast<CPlan*>(entry.second)) {
                RemoveFrom(plan->m_SiteList, site);
            }
        }
        for (const WithheldSites::Map& map : m_Withheld.maps) {
            if (auto* plan = dynamic_cast<CPlan*>(map.plan)) {
                RemoveFrom(plan->m_SiteList, site);
            }
        }
        RemoveFrom(m_MonitorScreen, site);
        ForgetPointersTo(site);
        // The map view may hold it as its selection: the next paint would read it.
        UpdateAllViews(nullptr, kSiteGoingHint, site);
        delete site;
    }
    PruneWithheld();
    if (camerasChanged) {
        RelinkCameras();
    }
    if (auxChanged) {
        RebuildAlarmToAuxSite();
    }
    RebuildPlanArrays();
    SetModifiedFlag(TRUE);
}

void CLocatorDoc::ForgetPointersTo(const CObject* site) {
    if (site == m_pLiveCamera || site == m_pCurrentAuxSite) {
        m_pLiveCamera = nullptr;
        m_pCurrentAuxSite = nullptr;
        m_pCurrentButtons = nullptr;
    }
    if (site == m_pNewSite) {
        m_pNewSite = nullptr;
    }
}
