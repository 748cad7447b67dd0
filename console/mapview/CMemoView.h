#pragma once
// The view of the report windows: an edit view that shows the system programming report.

#include "platform/afx/EditView.h"

class CMemoView : public CEditView {
public:
    CMemoView() = default;

    void OnInitialUpdate() override;
};
