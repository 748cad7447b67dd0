#include "console/mapview/CMemoView.h"

void CMemoView::OnInitialUpdate() {
    // The report is read, never edited.
    SetReadOnly(TRUE);
    CEditView::OnInitialUpdate();
}
