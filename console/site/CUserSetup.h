#pragma once
// A user: `m_String1` the login name, `m_String2` the full name (the key of the user map),
// `m_String3` the password as stored: a salted Argon2id hash ("$argon2id$..."), or clear text
// in a file of an older console. Each map's keys are what is granted: privilege names, camera
// and monitor numbers as decimal text, map names.
//
// The stored password is never shown, logged or copied out of the record: it is checked here
// and nowhere else.

#include "console/site/CGrantMap.h"
#include "console/site/CSite.h"

#include <string>
#include <string_view>

class CUserSetup : public CSite {
    DECLARE_SERIAL(CUserSetup)
public:
    static constexpr uint8_t kTypeTag = 15;

    CUserSetup() = default;
    using CSite::CSite;

    // Storing writes the pending hash of a clear-text password in its place (the same string
    // field: the record keeps its layout).
    void Serialize(CArchive& ar) override;
    std::span<const SiteField> DescribeFields() const override;

    // Whether `entered` is this user's password, case and all. A hash is verified through the
    // hash; clear text is compared in constant time and, when it matched, its hash waits for
    // the record's next save.
    bool CheckPassword(std::string_view entered) const;
    // The hash a clear-text password that matched waits to be stored with; empty when none.
    const std::string& PendingPasswordHash() const { return m_strPendingHash; }
    bool PasswordAwaitsHash() const { return !m_strPendingHash.empty(); }
    // The same user read again: takes `hash` as pending when it is the hash of the clear-text
    // password this record holds; false (and nothing changed) otherwise.
    bool AdoptPasswordHash(const std::string& hash);
    // Stores a new password as a hash; false (and nothing changed) when no hash could be
    // made.
    bool SetPassword(std::string_view password);

    CGrantMap m_Rights;
    CGrantMap m_Cameras;
    CGrantMap m_Monitors;
    CGrantMap m_Maps;

private:
    mutable std::string m_strPendingHash;
};
