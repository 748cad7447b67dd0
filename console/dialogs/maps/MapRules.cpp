/*
 * Checks map names, gathers the maps that would lose the overview mark, and writes the maps to
 * disk. No mark is changed here; the caller clears them.
 */
#include "console/dialogs/maps/MapRules.h"

#include "console/document/CLocatorDoc.h"
#include "console/site/CPlan.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"

bool IsMapNameTaken(const CLocatorDoc& doc, const std::string& name) {
    return mor::EqualsNoCase(name, CLocatorDoc::kMonitorMapKey) || doc.m_Plans.Get(name) ||
           doc.IsSiteMap(name);
}

std::optional<std::vector<CPlan*>>
ConfirmOverviewChange(const CLocatorDoc& doc, const CPlan* except, const char* question) {
    std::vector<CPlan*> demoted;
    for (const auto& [key, object] : doc.m_Plans) {
        auto* plan = dynamic_cast<CPlan*>(object);
        if (!plan || plan == except || plan->m_Word1 != 1) {
            continue;
        }
        if (AfxMessageBox(question, MB_YESNO) != IDYES) {
            // One No throws away the earlier Yes answers too, so the caller never gets a partial
            // list.
            return std::nullopt;
        }
        demoted.push_back(plan);
    }
    return demoted;
}

bool SaveMapFile(CLocatorDoc& doc) {
    // The mode is kept in the document, so it is set back after a failed write as well; otherwise
    // SaveIconic would stay in force for later saves.
    doc.m_nSaveMode = CLocatorDoc::SaveIconic;
    const bool saved = doc.OnSaveDocument(doc.m_strDataFile);
    doc.m_nSaveMode = CLocatorDoc::SaveAll;
    return saved;
}
