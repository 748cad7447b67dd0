#pragma once
// The child frame of the report windows: its own window class with a white background, and
// its windows made maximised.

#include "platform/afx/MDIChildWnd.h"

#include <string>

class CMDIMemo : public CMDIChildWnd {
public:
    CMDIMemo() = default;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(CREATESTRUCT* lpCreateStruct) override;
    // A report window closed by the operator no longer counts as the shown report.
    void OnDestroy() override;

    // The registered class, made on the first creation.
    std::string m_strClassName;
};
