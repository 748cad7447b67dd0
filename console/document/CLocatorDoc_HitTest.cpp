// The sites of the current map as the mouse meets them: which site lies under a point, and
// which sites the mouse may pick at all.

#include "console/document/CLocatorDoc.h"

#include "console/site/CMonitorSite.h"
#include "console/site/CSite.h"

#include <vector>

namespace {

// Icon code of the icon that leaves the monitor screen.
constexpr uint16_t kLeaveMonitorScreenIcon = CMonitorSite::kLeaveMonitorScreenIconCode;

} // namespace

bool CLocatorDoc::IsSelectableSite(const CSite* site, bool monitorPlanMode) {
    if (!site) {
        return false;
    }
    if (monitorPlanMode) {
        return site->m_Byte == 1 || site->m_Word1 == kLeaveMonitorScreenIcon;
    }
    if (site->m_Word1 == 75 || site->m_Word1 == 76) {
        return true;
    }
    if (site->m_Word1 == kLeaveMonitorScreenIcon) {
        return false;
    }
    switch (site->m_Byte) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 9:
    case 12:
    case 14:
        return true;
    default:
        return false;
    }
}

CSite* CLocatorDoc::FindSiteAt(CPoint point, bool monitorPlanMode) const {
    if (!m_pCurrentList || m_pCurrentList->IsEmpty()) {
        return nullptr;
    }
    // Of two overlapping icons the one drawn later, nearer the list's end, is found.
    std::vector<CSite*> sites;
    for (CObject* object : *m_pCurrentList) {
        sites.push_back(dynamic_cast<CSite*>(object));
    }
    for (auto it = sites.rbegin(); it != sites.rend(); ++it) {
        CSite* site = *it;
        if (IsSelectableSite(site, monitorPlanMode) && site->GetBoundingRect().PtInRect(point)) {
            return site;
        }
    }
    return nullptr;
}
