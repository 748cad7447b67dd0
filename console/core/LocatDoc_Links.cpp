// The run-time arrays derived from the maps, the links between cameras and recorders, and the
// access sites of the alarm points.

#include "console/core/LocatDoc.h"

#include "console/core/CAuxSite.h"
#include "console/core/CBaseCameraSite.h"
#include "console/core/CLogEntry.h"
#include "console/core/CMonitorPlan.h"
#include "console/core/CPlan.h"
#include "console/core/CVorn.h"

namespace {

void Unlink(CBaseCameraSite& camera) {
    camera.m_pRecorder = nullptr;
    camera.m_nRecorder = -1;
}

} // namespace

void CLocatorDoc::RebuildPlanArrays() {
    m_MapPlans.clear();
    m_Recorders.clear();
    for (const auto& entry : m_Plans) {
        if (dynamic_cast<CMonitorPlan*>(entry.second) != nullptr) {
            continue;
        }
        auto* plan = dynamic_cast<CPlan*>(entry.second);
        if (plan == nullptr) {
            continue;
        }
        m_MapPlans.push_back(plan);
        for (CSite* site : plan->m_SiteList.m_Recorders) {
            // A site of some other class that merely carries the recorder icon is no recorder.
            if (auto* recorder = dynamic_cast<CVorn*>(site)) {
                m_Recorders.push_back(recorder);
            }
        }
    }
}

void CLocatorDoc::RelinkCameras() {
    CollectionChange change(*this);
    for (CVorn* recorder : m_Recorders) {
        recorder->m_LinkedCameras.clear();
    }
    // In the map's order: of two cameras that claim one input, the first keeps it.
    for (const auto& [number, object] : m_Cameras) {
        auto* camera = dynamic_cast<CBaseCameraSite*>(object);
        if (camera == nullptr) {
            continue;
        }
        if (camera->m_nRecorder == -1 || camera->m_nRecorderInput == 0) {
            Unlink(*camera);
            continue;
        }
        CVorn* recorder = nullptr;
        for (CVorn* candidate : m_Recorders) {
            if (candidate->m_Word2 == camera->m_nRecorder) {
                recorder = candidate;
                break;
            }
        }
        if (recorder == nullptr) {
            Unlink(*camera);
            continue;
        }
        // The input indexes the recorder's camera array: one from a damaged file must not
        // make it huge.
        const int32_t input = camera->m_nRecorderInput;
        if (input < 1 || input > kMaxRecorderInput) {
            CLogEntry("Recorder input out of range, unlinked camera %u", number);
            Unlink(*camera);
            continue;
        }
        std::vector<CBaseCameraSite*>& linked = recorder->m_LinkedCameras;
        const auto index = static_cast<size_t>(input);
        if (index < linked.size() && linked[index] != nullptr && linked[index] != camera) {
            Unlink(*camera);
            continue;
        }
        if (index >= linked.size()) {
            linked.resize(index + 1, nullptr);
        }
        linked[index] = camera;
        camera->m_pRecorder = recorder;
    }
}

void CLocatorDoc::RebuildAlarmToAuxSite() {
    CollectionChange change(*this);
    m_AlarmToAuxSite.clear();
    // By number: of two sites on one contact, the higher number is the access site.
    for (int number = 0; number < kSiteKeys; ++number) {
        auto* site = dynamic_cast<CAuxSite*>(m_AuxSites.Get(static_cast<uint16_t>(number)));
        if (site == nullptr) {
            continue;
        }
        // The third word: the contact, the number of the alarm point plus 1; 0 for none.
        const uint16_t contact = site->GetWord(2);
        if (contact > 0) {
            m_AlarmToAuxSite[static_cast<uint16_t>(contact - 1)] = site;
        }
    }
}
