/*
 * Gathers the run-time class records of the site classes into one fixed table and hands out a
 * read-only view of it. Naming a record here refers to the code that defines it, so a caller may
 * discard the result, as the data-file layout does, and still have the classes linked in.
 */
#include "console/site/SiteClasses.h"

#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"
#include "console/site/CAuxiliaryBttn.h"
#include "console/site/CBaseAlarmAuxSite.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CDialUp.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CInitSetup.h"
#include "console/site/CKeypad.h"
#include "console/site/CMapIcon.h"
#include "console/site/CMonitorPlan.h"
#include "console/site/CMonitorSite.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CPresetIcon.h"
#include "console/site/CSwitcher.h"
#include "console/site/CTimeofDaySchedule.h"
#include "console/site/CUnivMux.h"
#include "console/site/CUserSetup.h"
#include "console/site/CVorn.h"

#include <array>

std::span<const CRuntimeClass* const> SiteClasses() {
    // Filled on the first call and kept until the program ends, so the returned span stays valid.
    // The size must grow together with the list: a size larger than the number of entries leaves
    // null pointers at the end.
    static const std::array<const CRuntimeClass*, 21> classes = {
        RUNTIME_CLASS(CSite),
        RUNTIME_CLASS(CMonitorPlan),
        RUNTIME_CLASS(CVorn),
        RUNTIME_CLASS(CMapIcon),
        RUNTIME_CLASS(CPresetIcon),
        RUNTIME_CLASS(CAuxiliaryBttn),
        RUNTIME_CLASS(CTimeofDaySchedule),
        RUNTIME_CLASS(CInitSetup),
        RUNTIME_CLASS(CKeypad),
        RUNTIME_CLASS(CDialUp),
        RUNTIME_CLASS(CBaseAlarmAuxSite),
        RUNTIME_CLASS(CAuxSite),
        RUNTIME_CLASS(CAlarmSite),
        RUNTIME_CLASS(CPlan),
        RUNTIME_CLASS(CUserSetup),
        RUNTIME_CLASS(CSwitcher),
        RUNTIME_CLASS(CBaseCameraSite),
        RUNTIME_CLASS(CFixedCmraSite),
        RUNTIME_CLASS(CPTZCmraSite),
        RUNTIME_CLASS(CMonitorSite),
        RUNTIME_CLASS(CUnivMux),
    };
    return classes;
}
