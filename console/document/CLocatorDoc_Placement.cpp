// Placing a new icon on the current map, or editing a site, by its icon code: the code alone
// chooses the kind of site and the step that collects its data.

#include "console/document/CLocatorDoc.h"

#include "console/site/CPlan.h"
#include "console/site/CSite.h"
#include "console/site/CUnivMux.h"
#include "platform/afx/Prompts.h"

#include <memory>

namespace {

// Icon code 102 lies inside the 96 to 107 range that PlacementFor gives to Multiplexer, so the
// single-monitor check sits in that case of PlaceIconOnMap.
constexpr uint16_t kDisplayMonitorIcon = 102;

bool InRange(uint16_t code, uint16_t first, uint16_t last) {
    return code >= first && code <= last;
}

// The kinds the document makes itself; the others are filed by their dialogs.
bool DocumentMakes(int kind) {
    // These are the kinds PlacementFor pairs with the multiplexer, map link, preset and plain icon
    // steps; a kind missing here never reaches CreateSiteObject.
    return kind == 1 || kind == 3 || kind == 4 || kind == 17;
}

} // namespace

// The first match wins, so single codes are tested before the ranges that contain them. Each
// result pairs the step that collects the data with the kind handed to CreateSiteObject.
CLocatorDoc::Placement CLocatorDoc::PlacementFor(uint16_t code) {
    using Step = PlacementStep;
    if (InRange(code, 0, 11) || InRange(code, 25, 35)) {
        return {Step::FixedCamera, 5};
    }
    if (code == 38) {
        return {Step::Dome, 9};
    }
    // Same kind as the dome, 9; only the step, and so the dialog, differs.
    if (InRange(code, 13, 23) || code == 37 || InRange(code, 39, 47) || code == 66 || code == 120) {
        return {Step::Receiver, 9};
    }
    if (InRange(code, 49, 59) || InRange(code, 109, 116) || InRange(code, 121, 124)) {
        return {Step::AlarmContact, 14};
    }
    if (InRange(code, 61, 65) || InRange(code, 67, 71) || code == 77 || code == 78) {
        return {Step::AuxSite, 12};
    }
    if (code == 73 || code == 74 || code == 80) {
        return {Step::PresetIcon, 4};
    }
    if (code == 79) {
        return {Step::Recorder, 2};
    }
    // Must stay ahead of the 85 to 95 range: 91 would otherwise become a MapLink and open a dialog
    // instead of the yes/no question.
    if (code == 91 || code == 92) {
        return {Step::NavigationIcon, 3};
    }
    if (InRange(code, 85, 95)) {
        return {Step::MapLink, 3};
    }
    // Must stay ahead of the 96 to 107 range, which also covers 105 and has the same kind but
    // another step.
    if (code == 105) {
        return {Step::UniversalMux, 1};
    }
    if (InRange(code, 96, 107)) {
        return {Step::Multiplexer, 1};
    }
    if (code == 75 || code == 76) {
        return {Step::PlainIcon, 17};
    }
    // Also takes the codes in the gaps between the ranges, such as 12, 24 and 48.
    return {Step::MonitorOnly, 1};
}

// Returns 1 when the placement or edit went through and 0 when it was refused or cancelled. Only a
// placing value of exactly 1 places; any other value edits the given site, which must then not be
// null.
int CLocatorDoc::PlaceIconOnMap(CSite* site, int x, int y, uint16_t code, int placing) {
    const bool isPlacing = placing == 1;
    if (isPlacing) {
        m_ptPlace = CPoint(x, y);
    } else if (site == nullptr) {
        return 0;
    }
    if (m_pCurrentMap == nullptr) {
        return 0;
    }
    const std::string mapName = m_pCurrentMap->m_String2;
    const Placement placement = PlacementFor(code);
    // When placing, the dialog gets no site, even if the caller passed one.
    const PlacementRequest request{isPlacing ? nullptr : site, CPoint(x, y), code, isPlacing,
                                   mapName};
    PlacementAnswer answer;
    switch (placement.step) {
    case PlacementStep::PlainIcon:
    case PlacementStep::MonitorOnly:
        break;
    case PlacementStep::NavigationIcon:
        if (AfxMessageBox("Save Navigation Icon?", MB_YESNO) != IDYES) {
            return 0;
        }
        break;
    case PlacementStep::Multiplexer:
        if (isPlacing && code == kDisplayMonitorIcon) {
            for (const CObject* object : m_MonitorScreen) {
                const auto* monitor = dynamic_cast<const CSite*>(object);
                if (monitor != nullptr && monitor->m_Word1 == kDisplayMonitorIcon) {
                    AfxMessageBox("Only One Computer Display\n Monitor Can Be Assigned", MB_OK);
                    return 0;
                }
            }
        }
        [[fallthrough]];
    default:
        // Having no dialog handler counts as a cancel, so these steps cannot succeed without one.
        if (!m_placementDialogs || !m_placementDialogs(placement.step, request, answer)) {
            // A sheet's object that was never filed goes with the cancel.
            if (answer.newSite != nullptr) {
                delete answer.newSite;
            }
            return 0;
        }
        break;
    }
    // Reached only after the cancel exits, so a cancelled call leaves the previous name and number
    // in place. Steps without a dialog store the answer's initial values.
    m_strNewName = answer.name;
    m_wNewNumber = answer.number;
    switch (placement.step) {
    case PlacementStep::MapLink:
    case PlacementStep::NavigationIcon:
        m_strNewName = "Map Link";
        if (!isPlacing) {
            CollectionChange change(*this);
            // A navigation icon had no dialog, so its answer holds no target; copying it would
            // overwrite the map name the site already has.
            if (placement.step == PlacementStep::MapLink) {
                site->m_String3 = answer.secondText;
            }
            site->m_String1 = m_strNewName;
            SaveIconicFile();
        }
        break;
    case PlacementStep::PresetIcon:
        if (!isPlacing) {
            CollectionChange change(*this);
            site->m_Word2 = answer.number;
            site->m_Word3 = answer.kindWord;
            SaveIconicFile();
        }
        break;
    case PlacementStep::UniversalMux:
        m_strNewName = "Universal Mux";
        if (isPlacing) {
            // Held here before CreateSiteObject runs; if that returns null, the code below deletes
            // the object and clears the pointer.
            m_pNewSite = answer.newSite;
        } else {
            // The sheet edited a working copy: the multiplexer takes it whole.
            std::unique_ptr<CSite> copy(answer.newSite);
            auto* mux = dynamic_cast<CUnivMux*>(site);
            const auto* edited = dynamic_cast<const CUnivMux*>(copy.get());
            // A missing copy or a site of another class ends the edit with nothing changed; the
            // copy is still freed on return.
            if (mux == nullptr || edited == nullptr) {
                return 0;
            }
            {
                CollectionChange change(*this);
                mux->TakeCopyOf(*edited);
            }
            SaveIconicFile();
        }
        break;
    default:
        break;
    }
    // Kinds such as 5 or 12 skip this and still return 1, as their dialog has done the filing.
    if (isPlacing && DocumentMakes(placement.kind)) {
        CSite* made = CreateSiteObject(m_ptPlace, m_strNewName, placement.kind, code, m_wNewNumber,
                                       mapName, answer.secondText, answer.kindWord);
        if (made == nullptr) {
            if (placement.step == PlacementStep::UniversalMux) {
                delete answer.newSite;
                m_pNewSite = nullptr;
            }
            return 0;
        }
        m_pNewSite = made;
        // The null sender means every view is notified, with the new site as the hint.
        UpdateAllViews(nullptr, 0, made);
    }
    return 1;
}
