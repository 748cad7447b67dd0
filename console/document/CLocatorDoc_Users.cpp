// The document's users as the login boxes see them.

#include "console/document/CLocatorDoc.h"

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
