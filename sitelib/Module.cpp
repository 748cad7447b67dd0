#include "sitelib/Carteva.h"

#include <array>

namespace carteva {

std::span<const CRuntimeClass* const> CartevaClasses() {
    static const std::array<const CRuntimeClass*, 19> classes = {
        RUNTIME_CLASS(CSite),          RUNTIME_CLASS(CMonitorPlan),
        RUNTIME_CLASS(CFixedCmraSite), RUNTIME_CLASS(CPreset),
        RUNTIME_CLASS(CMapIcon),       RUNTIME_CLASS(CPresetIcon),
        RUNTIME_CLASS(CAuxiliaryBttn), RUNTIME_CLASS(CTimeofDaySchedule),
        RUNTIME_CLASS(CInitSetup),     RUNTIME_CLASS(CKeypad),
        RUNTIME_CLASS(CDialUp),        RUNTIME_CLASS(CAuxSite),
        RUNTIME_CLASS(CPlan),          RUNTIME_CLASS(CUserSetup),
        RUNTIME_CLASS(CSwitcher),      RUNTIME_CLASS(CAlarmSite),
        RUNTIME_CLASS(CPTZCmraSite),   RUNTIME_CLASS(CMonitorSite),
        RUNTIME_CLASS(CUnivMux),
    };
    return classes;
}

namespace {

// Loading the library enters its classes in the program's registry, in order; unloading
// takes them out again, so no name is left pointing into unmapped code.
struct ClassRegistration {
    ClassRegistration() {
        for (const CRuntimeClass* c : CartevaClasses()) {
            AfxClassInit{c};
        }
    }
    ~ClassRegistration() {
        const auto classes = CartevaClasses();
        for (auto it = classes.rbegin(); it != classes.rend(); ++it) {
            AfxClassTerm(*it);
        }
    }
};

const ClassRegistration registration;

} // namespace

} // namespace carteva
