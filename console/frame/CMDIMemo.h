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

    // The registered class, made on the first creation.
    std::string m_strClassName;
};
