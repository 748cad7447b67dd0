/*
 * Reads and writes the plan as the site part alone.
 */
#include "console/site/CMonitorPlan.h"

IMPLEMENT_SERIAL(CMonitorPlan, CSite, 1)

void CMonitorPlan::Serialize(CArchive& ar) {
    SerializeSitePart(ar);
}
