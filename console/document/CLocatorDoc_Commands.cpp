// The document's "Pr. Chcs" commands: Save All and the three save-as commands. The iconic
// save-as first drops, when the profile asks for it, the icons whose sites are gone.

#include "console/document/CLocatorDoc.h"

#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "platform/afx/FileDialog.h"

namespace {

constexpr UINT kSaveAll = 33012;
constexpr UINT kSaveIconicsAs = 33013;
constexpr UINT kSaveUsersAs = 33014;
constexpr UINT kSaveNonIconicsAs = 33015;
constexpr UINT kStoreVideoLocation = 32794;
constexpr uint16_t kHelixDomeCode = CPTZCmraSite::kHelixDomeIcon;

} // namespace

void CLocatorDoc::MapDocumentCommands() {
    MapCommand(kSaveAll, &CLocatorDoc::OnSaveAll);
    MapCommand(kSaveIconicsAs, &CLocatorDoc::OnSaveIconicsAs);
    MapCommand(kSaveUsersAs, &CLocatorDoc::OnSaveUsersAs);
    MapCommand(kSaveNonIconicsAs, &CLocatorDoc::OnSaveNonIconicsAs);
    MapCommand(kStoreVideoLocation, &CLocatorDoc::OnStoreVideoLocation);
}

void CLocatorDoc::OnSaveAll() {
    m_nSaveMode = SaveAll;
    OnSaveDocument(m_strDataFile);
}

void CLocatorDoc::OnSaveIconicsAs() {
    if (m_nTestSitesMaps != 0) {
        RemoveOrphanSites();
        for (const auto& [name, object] : m_Plans) {
            if (auto* plan = dynamic_cast<CPlan*>(object)) {
                RemoveOrphanIcons(*plan, m_pCurrentUser);
            }
        }
    }
    SaveAs(SaveIconic, "2nd", "Iconic Files (*.2nd)|*.2nd||");
}

void CLocatorDoc::OnSaveUsersAs() {
    SaveAs(SaveUsersInto, "1st", "User Files (*.1st)|*.1st||");
}

void CLocatorDoc::OnSaveNonIconicsAs() {
    SaveAs(SaveNonIconicInto, "3rd", "Non-Iconic Files (*.3rd)|*.3rd||");
}

void CLocatorDoc::SaveAs(SaveMode mode, const char* extension, const char* filter) {
    // The framework's save-as chooser: it asks before it replaces a file.
    CFileDialog dialog(FALSE, extension, "",
                       CFileDialog::OFN_HIDEREADONLY | CFileDialog::OFN_OVERWRITEPROMPT, filter);
    if (dialog.DoModal() != IDOK || dialog.GetPathName().empty()) {
        return;
    }
    const std::string path = dialog.GetPathName();
    m_nSaveMode = mode;
    // Only the iconic file is the document's own: the others are copies to carry elsewhere.
    if (OnSaveDocument(path) && mode == SaveIconic) {
        m_strDataFile = path;
        SetPathName(path, FALSE);
    }
    m_nSaveMode = SaveAll;
}

uint8_t CLocatorDoc::DomeCallUpMode(uint16_t iconCode, int single, const std::string& text) {
    if (iconCode != kHelixDomeCode) {
        return 0;
    }
    if (single == 1) {
        return 1;
    }
    return text.find("Area") != std::string::npos ? 2 : 1;
}

int CLocatorDoc::CallUpDome(int number, int single, int preset, const std::string& text) {
    if (number < 0 || number >= kSiteKeys || !m_domeCallUp) {
        return 0;
    }
    auto* dome = dynamic_cast<CPTZCmraSite*>(m_Cameras.Get(static_cast<uint16_t>(number)));
    if (!dome) {
        return 0;
    }
    return m_domeCallUp(*dome, static_cast<uint16_t>(number),
                        DomeCallUpMode(dome->GetWord1(), single, text), single, preset, text);
}
