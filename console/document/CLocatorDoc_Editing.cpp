// Editing the current map in programming mode: deleting a site with everything that refers to
// it, moving an icon, keeping a new or moved icon off the others, and renumbering a camera.
// Each change republishes the serial thread's site snapshot through its change scope.

#include "console/document/CLocatorDoc.h"

#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CMonitorSite.h"
#include "console/site/CPlan.h"
#include "console/site/CVorn.h"
#include "platform/afx/Prompts.h"

#include <cstdlib>
#include <string>

namespace {

constexpr uint16_t kLeaveMonitorScreenIcon = CMonitorSite::kLeaveMonitorScreenIconCode;
constexpr uint16_t kDisplayMonitorIcon = 102;
constexpr int kIconSize = 24;
constexpr uint16_t kAlarmGroups = 32;

bool IsPlainIcon(const CSite& site) {
    return site.m_Word1 == 75 || site.m_Word1 == 76;
}

bool IsCameraTag(uint8_t tag) {
    return tag == 5 || tag == 9;
}

bool Touches(CPoint a, CPoint b, CSize tolerance) {
    return std::abs(a.x - b.x) < tolerance.cx && std::abs(a.y - b.y) < tolerance.cy;
}

} // namespace

CLocatorDoc::SiteDeletion CLocatorDoc::DeleteSite(CSite* site) {
    SiteDeletion result;
    if (site == nullptr || site->m_Word1 == kLeaveMonitorScreenIcon) {
        return result;
    }
    CollectionChange change(*this);
    if (site->m_Byte == CPlan::kTypeTag) {
        auto* plan = dynamic_cast<CPlan*>(site);
        if (plan != nullptr && !plan->m_SiteList.IsEmpty()) {
            AfxMessageBox("First Delete The Existing Icons On The Map", MB_OK);
            m_pCurrentMap = plan;
            SetCurrentMap(plan);
            UpdateAllViews(nullptr);
            return result;
        }
    }
    if (m_pCurrentList != nullptr && m_pCurrentList->Find(site) != m_pCurrentList->end()) {
        UpdateAllViews(nullptr, 1, site);
    }
    // Out of every list that shows it, not the current map's alone: no list may keep a
    // pointer to the deleted site.
    const auto takeOut = [this, site](CSiteList& list) {
        if (auto position = list.Find(site); position != list.end()) {
            list.RemoveAt(position);
            list.RebuildRecorders();
            SetModifiedFlag(TRUE);
        }
    };
    for (const auto& entry : m_Plans) {
        if (auto* plan = dynamic_cast<CPlan*>(entry.second)) {
            takeOut(plan->m_SiteList);
        }
    }
    const bool onScreen = m_MonitorScreen.Find(site) != m_MonitorScreen.end();
    takeOut(m_MonitorScreen);
    const uint16_t number = site->m_Word2;
    bool relink = false;
    if (!IsPlainIcon(*site)) {
        switch (site->m_Byte) {
        case CMonitorSite::kTypeTag:
            result.displayMonitor = site->m_Word1 == kDisplayMonitorIcon;
            // A monitor of a map has its own entry on the screen; one of the screen is gone.
            for (auto it = onScreen ? m_MonitorScreen.end() : m_MonitorScreen.begin();
                 it != m_MonitorScreen.end(); ++it) {
                auto* entry = dynamic_cast<CSite*>(*it);
                if (entry != nullptr && entry->m_Word2 == number &&
                    entry->m_Word1 == site->m_Word1 && entry->m_Word1 != kLeaveMonitorScreenIcon) {
                    m_MonitorScreen.RemoveAt(it);
                    // The screen owns its entries: one that is not this very site goes too.
                    if (entry != site) {
                        delete entry;
                    }
                    break;
                }
            }
            break;
        case 5:
        case 9:
            if (m_Cameras.Get(number) == site) {
                m_Cameras.RemoveKey(number);
            }
            if (site == m_pLiveCamera) {
                m_pLiveCamera = nullptr;
                result.hideVideo = true;
            }
            relink = true;
            break;
        case CAuxSite::kTypeTag:
            if (m_AuxSites.Get(number) == site) {
                m_AuxSites.RemoveKey(number);
            }
            if (auto* aux = dynamic_cast<CAuxSite*>(site)) {
                result.statusContactAlarm = static_cast<int>(aux->GetWord(7)) - 1;
            }
            if (site == m_pCurrentAuxSite) {
                m_pCurrentAuxSite = nullptr;
                m_pCurrentButtons = nullptr;
            }
            RebuildAlarmToAuxSite();
            break;
        case CPlan::kTypeTag:
            m_Plans.RemoveKey(site->m_String2);
            if (site == m_pCurrentMap) {
                m_pCurrentMap = nullptr;
                m_pCurrentList = nullptr;
            }
            RebuildPlanArrays();
            break;
        case CAlarmSite::kTypeTag:
            if (m_AlarmSites.Get(number) == site) {
                m_AlarmSites.RemoveKey(number);
            }
            if (m_OffMapAlarms.Get(number) == site) {
                m_OffMapAlarms.RemoveKey(number);
            }
            result.resetAlarm = number;
            break;
        default:
            break;
        }
    }
    // A recorder takes its cameras' links with it at once, as the next relink would.
    if (dynamic_cast<CVorn*>(site) != nullptr) {
        RebuildPlanArrays();
        relink = true;
    }
    if (site == m_pNewSite) {
        m_pNewSite = nullptr;
    }
    if (relink) {
        RelinkCameras();
    }
    PruneWithheld();
    delete site;
    result.deleted = true;
    return result;
}

void CLocatorDoc::MoveSite(CSite* site, CPoint point) {
    if (site == nullptr) {
        return;
    }
    CollectionChange change(*this);
    // The views redraw the old place first.
    UpdateAllViews(nullptr, 2, site);
    site->m_Location = point;
    SaveIconicFile();
}

bool CLocatorDoc::SaveIconicFile() {
    m_nSaveMode = SaveIconic;
    const BOOL saved = OnSaveDocument(m_strDataFile);
    m_nSaveMode = SaveAll;
    return saved != FALSE;
}

CLocatorDoc::SiteDeletion CLocatorDoc::DeleteAlarmContact(CSite* contact) {
    if (contact == nullptr || contact->m_Byte != CAlarmSite::kTypeTag) {
        return {};
    }
    const std::string member = std::to_string(contact->m_Word2);
    {
        CollectionChange change(*this);
        for (uint16_t group = 0; group < kAlarmGroups; ++group) {
            if (auto* members = dynamic_cast<CMapStringToString*>(m_ScheduleGroups.Get(group))) {
                members->RemoveKey(member);
            }
        }
    }
    SiteDeletion deletion = DeleteSite(contact);
    SaveIconicFile();
    m_nSaveMode = SaveNonIconicOnly;
    OnSaveDocument(m_strDataFile);
    m_nSaveMode = SaveAll;
    return deletion;
}

namespace {

// How a point that touches an icon is put beside it.
struct SlideRule {
    CSize tolerance; // how near counts as touching
    CSize deep;      // nearer than this in both directions: beyond repair
    bool snapRow;    // a sideways slide may take the icon's row
    bool snapColumn; // a vertical slide may take the icon's column
};

// 1 when `point` lies on the icon at `at` beyond repair or still touches it after sliding
// beside it along the shorter distance; else 0 (`point` perhaps moved).
int SlideBeside(CPoint& point, CPoint at, const SlideRule& rule) {
    const CSize tolerance = rule.tolerance;
    if (!Touches(at, point, tolerance)) {
        return 0;
    }
    const int dy = std::abs(point.y - at.y);
    const int dx = std::abs(point.x - at.x);
    if (dy < rule.deep.cy && dx < rule.deep.cx) {
        return 1;
    }
    if (dy < dx) {
        if (rule.snapRow && dy < 10) {
            point.y = at.y;
        }
        point.x = point.x <= at.x ? at.x - tolerance.cx : at.x + tolerance.cx;
    } else {
        if (rule.snapColumn && dx < 10) {
            point.x = at.x;
        }
        point.y = point.y <= at.y ? at.y - tolerance.cy : at.y + tolerance.cy;
    }
    return Touches(at, point, tolerance) ? 1 : 0;
}

} // namespace

int CLocatorDoc::AdjustPlacement(CPoint& point, CSize size) const {
    if (m_pCurrentList == nullptr) {
        return 0;
    }
    for (const CObject* object : *m_pCurrentList) {
        const auto* site = dynamic_cast<const CSite*>(object);
        if (!IsSelectableSite(site, false)) {
            continue;
        }
        const CPoint at = site->m_Location;
        // An icon up and left of the new one is always a whole icon wide.
        const CSize tolerance =
            at.x + at.y < point.x + point.y ? CSize(kIconSize, kIconSize) : size;
        const SlideRule rule{tolerance, CSize(tolerance.cx - 10, tolerance.cy - 10),
                             size.cy == kIconSize, size.cx == kIconSize};
        if (SlideBeside(point, at, rule) != 0) {
            return 1;
        }
    }
    return 0;
}

int CLocatorDoc::AdjustMove(CPoint& point, const CSite* moved) const {
    if (m_pCurrentList == nullptr) {
        return 0;
    }
    const SlideRule rule{CSize(kIconSize, kIconSize), CSize(14, 14), true, true};
    for (const CObject* object : *m_pCurrentList) {
        const auto* site = dynamic_cast<const CSite*>(object);
        if (site == moved || !IsSelectableSite(site, false)) {
            continue;
        }
        if (SlideBeside(point, site->m_Location, rule) != 0) {
            return 1;
        }
    }
    return 0;
}

bool CLocatorDoc::RenumberCamera(CBaseCameraSite* camera, uint16_t number) {
    if (camera == nullptr || !IsCameraTag(camera->m_Byte) || number >= kSiteKeys) {
        return false;
    }
    // Another camera's number, or one kept for users who cannot see it, is never taken.
    if (CObject* present = m_Cameras.Get(number); present != nullptr && present != camera) {
        return false;
    }
    for (const WithheldSites::Camera& kept : m_Withheld.cameras) {
        if (kept.number == number) {
            return false;
        }
    }
    {
        CollectionChange change(*this);
        if (m_Cameras.Get(camera->m_Word2) == camera) {
            m_Cameras.RemoveKey(camera->m_Word2);
        }
        camera->m_Word2 = number;
        m_Cameras.SetAt(number, camera);
        RelinkCameras();
        SetModifiedFlag(TRUE);
    }
    return SaveIconicFile();
}
