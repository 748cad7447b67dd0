#pragma once
// The document's filter sheet, kept for the document's life so its values stay between uses.
// Apply filters at once and leaves the sheet open.

#include "logsorter/CFilterRange.h"
#include "logsorter/CFilterText.h"
#include "logsorter/LogFilter.h"
#include "platform/afx/PropertySheet.h"

namespace mor::logsorter {

class CSortavoDoc;

inline constexpr const char* kApplyFailedMessage = "Exception in OnApplyNow";

class CFilterSheet : public CPropertySheet {
public:
    explicit CFilterSheet(CSortavoDoc* pDoc);

    // Before each showing: the range from the selection (or none), the current list, lines 0.
    void Prepare(bool selectionAvailable);
    void SetSelectionAvailable(BOOL bAvailable) { m_range.SetSelectionAvailable(bAvailable); }
    // The values of both pages as last exchanged.
    FilterSettings Values() const;
    void OnApplyNow();

    CFilterText m_text;
    CFilterRange m_range;
    CSortavoDoc* m_pDoc;
};

} // namespace mor::logsorter
