// The login's re-read of the data files, the trim to what the user may see, and the choice of
// the current map.

#include "console/document/CLocatorDoc.h"

#include "console/services/CLogEntry.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"
#include "console/site/CPlan.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/Prompts.h"

namespace {

constexpr const char* kMonitorMap = "monitormap";
constexpr const char* kProgramRight = "Program Button";
constexpr const char* kNoUser = "No User Exists, Error 13, in LocatDoc line 3123";
constexpr const char* kUserGone = "No Such User Exists, Error 11, in LocatDoc line 3140";
// The low byte of a map's m_Word4 that marks a remote map.
constexpr uint16_t kRemoteMap = 2;

void ShowMessage(const char* text) {
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

bool CLocatorDoc::OpenUserDataFiles(bool firstLogin, const std::function<void()>& chooseFiles) {
    CollectionChange change(*this);
    if (m_pCurrentUser == nullptr) {
        ShowMessage(kNoUser);
        return false;
    }
    // The record goes with the re-read: the user is found again by these.
    const std::string fullName = m_pCurrentUser->m_String2;
    const std::string userName = m_strUserName;
    if (!firstLogin) {
        if (chooseFiles) {
            chooseFiles();
        }
        DeleteContents();
        // Each file's message is shown by its read; a failed read ends the reading, and the
        // files not read whole are never saved over.
        if (ReadUserFile() && ReadIconicFile(m_strDataFile)) {
            static_cast<void>(ReadNonIconicFile());
        }
    }
    RebuildAlarmToAuxSite();
    CUserSetup* user =
        fullName.empty() ? FindUser(userName) : dynamic_cast<CUserSetup*>(m_Users.Get(fullName));
    if (user == nullptr || user->m_String1 != userName) {
        // Gone from the file, or the name now belongs to another: the login is refused.
        m_pCurrentUser = nullptr;
        ShowMessage(kUserGone);
        return false;
    }
    m_pCurrentUser = user;
    if (user->m_Rights.Contains(kProgramRight)) {
        // Such a user sees everything.
        RemoveOrphanSites();
        return true;
    }
    TrimForUser(*user);
    return true;
}

void CLocatorDoc::SetCurrentMap(CPlan* map) {
    if (map != nullptr) {
        m_pCurrentList = &map->m_SiteList;
        return;
    }
    m_pCurrentMap = nullptr;
    m_pCurrentList = nullptr;
    if (m_Plans.IsEmpty()) {
        return;
    }
    CPlan* chosen = nullptr;
    for (const auto& [name, object] : m_Plans) {
        auto* plan = dynamic_cast<CPlan*>(object);
        if (plan != nullptr && plan->m_Word1 != 0) {
            chosen = plan;
            break;
        }
    }
    if (chosen == nullptr) {
        for (const auto& [name, object] : m_Plans) {
            auto* plan = dynamic_cast<CPlan*>(object);
            if (plan == nullptr || plan->m_String2 == kMonitorMap) {
                continue;
            }
            if ((plan->m_Word4 & 0xFF) == kRemoteMap) {
                CLogEntry("Map marked as a remote map");
                continue;
            }
            chosen = plan;
            break;
        }
    }
    if (chosen == nullptr) {
        CLogEntry("Current Map is NULL");
        return;
    }
    m_pCurrentMap = chosen;
    chosen->m_Word2 = 1;
    m_pCurrentList = &chosen->m_SiteList;
}

std::vector<uint16_t> CLocatorDoc::CurrentMapAlarms() const {
    std::vector<uint16_t> alarms;
    if (m_pCurrentList == nullptr) {
        return alarms;
    }
    for (CObject* object : *m_pCurrentList) {
        if (const auto* alarm = dynamic_cast<const CAlarmSite*>(object)) {
            if (alarm->m_Word2 < kAlarmPoints) {
                alarms.push_back(alarm->m_Word2);
            }
        } else if (const auto* aux = dynamic_cast<const CAuxSite*>(object)) {
            // The third word: the contact, the alarm point plus 1; 0 for none.
            if (const uint16_t contact = aux->GetWord(2); contact > 0 && contact <= kAlarmPoints) {
                alarms.push_back(static_cast<uint16_t>(contact - 1));
            }
        }
    }
    return alarms;
}
