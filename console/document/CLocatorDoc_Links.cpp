// The run-time arrays derived from the maps, the links between cameras and recorders, and the
// access sites of the alarm points.

#include "console/document/CLocatorDoc.h"

#include "console/site/CAuxSite.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CMonitorPlan.h"
#include "console/site/CPlan.h"
#include "console/site/CVorn.h"

#include <unordered_map>

namespace {

void Unlink(CBaseCameraSite& camera) {
    camera.m_pRecorder = nullptr;
    camera.m_nRecorder = -1;
}

} // namespace

void CLocatorDoc::RebuildPlanArrays() {
    m_MapPlans.clear();
    m_Recorders.clear();
    const auto addRecorders = [this](const CPlan& plan) {
        for (CSite* site : plan.m_SiteList.m_Recorders) {
            // A site of some other class that merely carries the recorder icon is no recorder.
            if (auto* recorder = dynamic_cast<CVorn*>(site)) {
                m_Recorders.push_back(recorder);
            }
        }
    };
    for (const auto& entry : m_Plans) {
        if (dynamic_cast<CMonitorPlan*>(entry.second) != nullptr) {
            continue;
        }
        auto* plan = dynamic_cast<CPlan*>(entry.second);
        if (plan == nullptr) {
            continue;
        }
        m_MapPlans.push_back(plan);
        addRecorders(*plan);
    }
    // The recorders of the maps a login withheld stay, with their links to cameras.
    if (!m_bWithheldRestored) {
        for (const WithheldSites::Map& map : m_Withheld.maps) {
            if (const auto* plan = dynamic_cast<const CPlan*>(map.plan)) {
                addRecorders(*plan);
            }
        }
    }
}

void CLocatorDoc::RelinkCameras() {
    CollectionChange change(*this);
    // The first recorder of each number, as a search of m_Recorders in order finds it.
    std::unordered_map<int32_t, CVorn*> recorders;
    recorders.reserve(m_Recorders.size());
    for (CVorn* recorder : m_Recorders) {
        recorder->m_LinkedCameras.clear();
        recorders.emplace(recorder->m_Word2, recorder);
    }
    // In the map's order: of two cameras that claim one input, the first keeps it.
    for (const auto& [number, object] : m_Cameras) {
        auto* camera = dynamic_cast<CBaseCameraSite*>(object);
        if (camera == nullptr) {
            continue;
        }
        const auto found = recorders.find(camera->m_nRecorder);
        if (camera->m_nRecorder == -1 || camera->m_nRecorderInput == 0 ||
            found == recorders.end()) {
            Unlink(*camera);
            continue;
        }
        // The input indexes the recorder's camera array. One the reader control cannot show
        // (from a file of an older console, or damaged) is kept as stored and written back,
        // but links nothing and makes no slot.
        const int32_t input = camera->m_nRecorderInput;
        if (input < 1 || input > kMaxRecorderInput) {
            camera->m_pRecorder = nullptr;
            continue;
        }
        std::vector<CBaseCameraSite*>& linked = found->second->m_LinkedCameras;
        const auto index = static_cast<size_t>(input);
        if (index < linked.size() && linked[index] != nullptr && linked[index] != camera) {
            Unlink(*camera);
            continue;
        }
        if (index >= linked.size()) {
            linked.resize(index + 1, nullptr);
        }
        linked[index] = camera;
        camera->m_pRecorder = found->second;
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
