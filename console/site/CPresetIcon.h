#pragma once
// A preset icon: calls a dome to a preset (or a recorder preset) from the map.

#include "console/site/CSite.h"

class CPresetIcon : public CSite {
    DECLARE_SERIAL(CPresetIcon)
public:
    CPresetIcon() = default;
    using CSite::CSite;

    void Serialize(CArchive& ar) override;
};
