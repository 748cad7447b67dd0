#pragma once
// One auxiliary button of an auxiliary site or a dome.

#include "console/site/CSite.h"
#include "console/site/SiteWords.h"

class CAuxiliaryBttn : public CSite, public SiteWords<1> {
    DECLARE_SERIAL(CAuxiliaryBttn)
public:
    static constexpr uint8_t kTypeTag = 6;

    CAuxiliaryBttn() = default;
    using CSite::CSite;

    void Serialize(CArchive& ar) override;
    std::span<const SiteField> DescribeFields() const override;
};
