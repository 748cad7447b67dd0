#pragma once
// A dial-up record. No operation makes one: it is read, kept and written back as it was.
// It owns the objects of `m_Objects`, like every collection inside a site object.

#include "console/site/CSite.h"
#include "platform/archive/MapStringToString.h"
#include "platform/archive/MapWordToOb.h"

class CDialUp : public CSite {
    DECLARE_SERIAL(CDialUp)
public:
    static constexpr uint8_t kTypeTag = 11;

    CDialUp() = default;
    using CSite::CSite;
    CDialUp(const CDialUp&) = delete;
    ~CDialUp() override;

    void Serialize(CArchive& ar) override;
    std::span<const SiteField> DescribeFields() const override;
    void ForgetOwnedObjects() override;

    CMapStringToString m_Strings;
    CMapWordToOb m_Objects; // owned
};
