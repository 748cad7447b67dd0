#pragma once
// Users for the tests of the users' dialogs and the login boxes: a record filed in a
// document, and the keys a grant map holds.

#include "console/document/CLocatorDoc.h"
#include "console/site/CGrantMap.h"
#include "console/site/CUserSetup.h"

#include <string>
#include <vector>

namespace mor::test {

// A user of security and shunt level 1 holding `password` as a file of an older console
// stores it (clear text), filed under its full name.
inline CUserSetup* AddUser(CLocatorDoc& doc, const std::string& login, const std::string& fullName,
                           const std::string& password) {
    auto* user = new CUserSetup(CPoint(0, 0), login, 1, 1, fullName, password, "", 0, 0,
                                CUserSetup::kTypeTag);
    doc.m_Users.SetAt(fullName, user);
    return user;
}

inline std::vector<std::string> KeysOf(const CGrantMap& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) {
        keys.emplace_back(key);
    }
    return keys;
}

} // namespace mor::test
