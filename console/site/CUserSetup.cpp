/*
 * Reads and writes a user record and checks its password. A clear-text password moves to a hash in
 * two steps: CheckPassword or AdoptPasswordHash puts the hash in m_strPendingHash, and the next
 * store puts it into m_String3. SetPassword skips the waiting and replaces m_String3 at once.
 */
#include "console/site/CUserSetup.h"

#include "console/site/SiteFields.h"
#include "platform/crypto/PasswordHash.h"

IMPLEMENT_SERIAL(CUserSetup, CSite, 1)

void CUserSetup::Serialize(CArchive& ar) {
    m_Byte = kTypeTag;
    if (ar.IsStoring() && !m_strPendingHash.empty()) {
        // A password that became a hash in the meantime wins, and the pending one is dropped.
        if (!mor::crypto::IsPasswordHash(m_String3)) {
            m_String3 = m_strPendingHash;
        }
        m_strPendingHash.clear();
    }
    SerializeSitePart(ar);
    if (ar.IsLoading()) {
        // A pending hash belongs to the password held before this read.
        m_strPendingHash.clear();
    }
    m_Rights.Serialize(ar);
    m_Cameras.Serialize(ar);
    m_Monitors.Serialize(ar);
    m_Maps.Serialize(ar);
    m_Byte = kTypeTag;
}

bool CUserSetup::CheckPassword(std::string_view entered) const {
    if (mor::crypto::IsPasswordHash(m_String3)) {
        return mor::crypto::VerifyPassword(m_String3, entered);
    }
    const bool matched = mor::crypto::EqualInConstantTime(m_String3, entered);
    // Hashing is costly, so a further matching login does not repeat it while one is pending.
    if (matched && m_strPendingHash.empty()) {
        // Without a hash (no memory for its cost) the clear text stays, and the next login
        // tries again.
        if (mor::Result<std::string> hash = mor::crypto::HashPassword(entered)) {
            m_strPendingHash = std::move(hash.value());
        }
    }
    return matched;
}

bool CUserSetup::AdoptPasswordHash(const std::string& hash) {
    // The stored clear text takes the place of the entered password here; a record already holding
    // a hash has nothing to adopt.
    if (mor::crypto::IsPasswordHash(m_String3) || !mor::crypto::VerifyPassword(hash, m_String3)) {
        return false;
    }
    m_strPendingHash = hash;
    return true;
}

bool CUserSetup::SetPassword(std::string_view password) {
    mor::Result<std::string> hash = mor::crypto::HashPassword(password);
    if (!hash) {
        return false;
    }
    m_String3 = std::move(hash.value());
    // Otherwise PasswordAwaitsHash would still report a hash of the replaced password.
    m_strPendingHash.clear();
    return true;
}

std::span<const SiteField> CUserSetup::DescribeFields() const {
    static constexpr SiteField own[] = {
        Field<CUserSetup, &CUserSetup::m_Rights>("m_Rights"),
        Field<CUserSetup, &CUserSetup::m_Cameras>("m_Cameras"),
        Field<CUserSetup, &CUserSetup::m_Monitors>("m_Monitors"),
        Field<CUserSetup, &CUserSetup::m_Maps>("m_Maps"),
    };
    // Built once, on a private copy of the joined list, so the base class's own list is not
    // marked.
    static const std::vector<SiteField> fields = [&] {
        std::vector<SiteField> joined = JoinFields(CSite::DescribeFields(), own);
        for (SiteField& field : joined) {
            field.secret = field.name == "m_String3"; // the password, hashed or not
        }
        return joined;
    }();
    return fields;
}
