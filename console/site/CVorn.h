#pragma once
// A recorder on a map (icon code 79). `m_String3` is its network address.

#include "console/site/CSite.h"

#include <vector>

class CBaseCameraSite;

class CVorn : public CSite {
    DECLARE_SERIAL(CVorn)
public:
    CVorn() = default;
    using CSite::CSite;

    void Serialize(CArchive& ar) override;
    std::string GetAddress() const override;

    // Cameras wired to this recorder, indexed by recorder input (index 0 stays empty). Run-time
    // only: the document rebuilds it from the cameras' recorder links. Owns nothing.
    std::vector<CBaseCameraSite*> m_LinkedCameras;
};
