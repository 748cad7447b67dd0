#pragma once
// A list of sites, with the recorders among them (icon code 79) gathered in `m_Recorders`
// after every read and write of the list. Owns nothing: its holder decides.

#include "platform/archive/ObList.h"

#include <cstdint>
#include <vector>

class CSite;

class CSiteList : public CObList {
public:
    static constexpr uint16_t kRecorderIconCode = 79;

    CSiteList() = default;

    // Reading accepts sites only, and no empty entries.
    void Serialize(CArchive& ar) override;

    // Empties `m_Recorders` and refills it, in list order, with the recorders of the list.
    void RebuildRecorders();

    std::vector<CSite*> m_Recorders; // owns nothing
};
