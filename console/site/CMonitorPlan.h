#pragma once
// The monitor plan: the one map of the monitor screen, filed under "monitormap" among the plans.

#include "console/site/CSite.h"

class CMonitorPlan : public CSite {
    DECLARE_SERIAL(CMonitorPlan)
public:
    CMonitorPlan() = default;
    using CSite::CSite;

    void Serialize(CArchive& ar) override;
};
