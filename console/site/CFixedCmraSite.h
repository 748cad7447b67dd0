/*
 * Declares a camera site that adds two words to the common camera record and takes over the schema
 * number of its base.
 */
#pragma once
// A fixed camera.

#include "console/site/CBaseCameraSite.h"
#include "console/site/SiteWords.h"

class CFixedCmraSite : public CBaseCameraSite, public SiteWords<2> {
    DECLARE_SERIAL(CFixedCmraSite)
public:
    static constexpr uint8_t kTypeTag = 5;

    CFixedCmraSite() = default;
    using CBaseCameraSite::CBaseCameraSite;

    void Serialize(CArchive& ar) override;
    std::span<const SiteField> DescribeFields() const override;
};
