#pragma once
// A map link icon: `m_String3` names the map it leads to.

#include "console/site/CSite.h"

class CMapIcon : public CSite {
    DECLARE_SERIAL(CMapIcon)
public:
    CMapIcon() = default;
    using CSite::CSite;

    void Serialize(CArchive& ar) override;
};
