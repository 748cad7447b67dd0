// Clearing the document: which collection deletes which object, each exactly once. (Reading
// makes sure of that: CLocatorDoc_Repair.cpp.)

#include "console/document/CLocatorDoc.h"

#include "console/site/CPlan.h"
#include "console/site/CVorn.h"

#include <algorithm>

namespace {

void AddValues(std::vector<CObject*>& objects, const CMapWordToOb& map) {
    for (const auto& entry : map) {
        objects.push_back(entry.second);
    }
}

void AddSites(std::vector<CObject*>& objects, const CObList& list) {
    for (CObject* site : list) {
        objects.push_back(site);
    }
}

} // namespace

std::vector<CObject*> CLocatorDoc::OwnedObjects(const UserFileCollections& users) {
    std::vector<CObject*> objects;
    objects.reserve(static_cast<size_t>(users.m_Users.GetCount()));
    for (const auto& entry : users.m_Users) {
        objects.push_back(entry.second);
    }
    return objects;
}

std::vector<CObject*> CLocatorDoc::OwnedObjects(const IconicFileCollections& iconic,
                                                const std::vector<CVorn*>& recorders) {
    // Whatever a map or a document map holds, whatever its key: the sites a map's list owns
    // (icons, monitors, recorders) and the shared ones (alarm sites, cameras, auxiliary
    // sites) alike, so a site that no document map holds, or an entry outside the key ranges
    // of a damaged or hand-made file, is deleted too. Recorders whose map the login dropped
    // are still in the recorder array.
    std::vector<CObject*> objects;
    for (const auto& entry : iconic.m_Plans) {
        objects.push_back(entry.second);
        if (const auto* plan = dynamic_cast<const CPlan*>(entry.second)) {
            AddSites(objects, plan->m_SiteList);
        }
    }
    AddValues(objects, iconic.m_AlarmSites);
    AddValues(objects, iconic.m_OffMapAlarms);
    AddValues(objects, iconic.m_Cameras);
    AddValues(objects, iconic.m_AuxSites);
    AddValues(objects, iconic.m_Switchers);
    AddSites(objects, iconic.m_MonitorScreen);
    objects.insert(objects.end(), recorders.begin(), recorders.end());
    return objects;
}

std::vector<CObject*> CLocatorDoc::OwnedObjects(const NonIconicFileCollections& nonIconic) {
    std::vector<CObject*> objects;
    AddValues(objects, nonIconic.m_Keypads);
    for (const auto& entry : nonIconic.m_Schedules) {
        if (auto* schedules = dynamic_cast<CMapWordToOb*>(entry.second)) {
            AddValues(objects, *schedules);
        }
        objects.push_back(entry.second);
    }
    AddValues(objects, nonIconic.m_ScheduleGroups);
    return objects;
}

void CLocatorDoc::DeleteObjects(std::vector<CObject*> objects) {
    // An object held twice (a site in its map's list and in its document map) is listed
    // twice and deleted once. Address order also hands the memory back in about the order it
    // was taken. Buttons, menu entries and dial-up objects go with the site that owns them.
    std::sort(objects.begin(), objects.end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    for (CObject* object : objects) {
        delete object;
    }
}
