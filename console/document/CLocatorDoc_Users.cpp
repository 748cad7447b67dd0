// The document's users as the login boxes see them, and the site as the users' dialogs grant it.

#include "console/document/CLocatorDoc.h"

#include "console/site/CPlan.h"
#include "console/site/CUserSetup.h"

CUserSetup* CLocatorDoc::FindUser(std::string_view userName) const {
    for (const auto& [fullName, object] : m_Users) {
        auto* user = dynamic_cast<CUserSetup*>(object);
        if (user && user->m_String1 == userName) {
            return user;
        }
    }
    return nullptr;
}

namespace {

// Every map whose name holds "monitormap" belongs to the monitor plans, not to the sites.
bool NamesMonitorPlan(const std::string& name) {
    return name.find(CLocatorDoc::kMonitorMapKey) != std::string::npos;
}

} // namespace

std::vector<std::string> CLocatorDoc::SiteMapNames() const {
    std::vector<std::string> names;
    for (const auto& [name, object] : m_Plans) {
        if (!NamesMonitorPlan(name) && dynamic_cast<const CPlan*>(object)) {
            names.push_back(name);
        }
    }
    if (!m_bWithheldRestored) {
        for (const WithheldSites::Map& map : m_Withheld.maps) {
            if (!NamesMonitorPlan(map.key) && dynamic_cast<const CPlan*>(map.plan)) {
                names.push_back(map.key);
            }
        }
    }
    return names;
}

bool CLocatorDoc::IsSiteMap(const std::string& name) const {
    return name != kMonitorMapKey && dynamic_cast<const CPlan*>(FindAnyPlan(name)) != nullptr;
}

std::string CLocatorDoc::SiteCameraTitle(uint16_t number) const {
    const CObject* camera = m_Cameras.Get(number);
    if (!camera && !m_bWithheldRestored) {
        for (const WithheldSites::Camera& withheld : m_Withheld.cameras) {
            if (withheld.number == number) {
                camera = withheld.camera;
            }
        }
    }
    const auto* site = dynamic_cast<const CSite*>(camera);
    return site ? site->m_String4 : std::string();
}
