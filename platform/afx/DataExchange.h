#pragma once
// Dialog data exchange: one DoDataExchange lists the controls and the members they show; it runs
// both ways (m_bSaveAndValidate). A failed validation shows its message, marks the exchange
// failed and leaves the rest of the members as they were.

#include "platform/afx/AfxTypes.h"

#include <string>

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_pDlgWnd(pDlgWnd), m_bSaveAndValidate(bSaveAndValidate) {}

    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    // The control that the last DDX call worked on; DDV checks refer to it.
    int m_idLastControl = 0;
    bool m_bFailed = false;

    // The control for a DDX call, or null (a missing id is a failed check, not a crash).
    CWnd* PrepareCtrl(int nIDC);
    // Marks the exchange failed; the caller returns.
    void Fail();
    bool Failed() const { return m_bFailed; }
};

void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, short& value);
void DDX_Text(CDataExchange* pDX, int nIDC, unsigned short& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// Index of the checked button of the radio group that starts at nIDC; -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
// Saving reads the box's text; loading selects the first entry starting with the text (an
// editable box shows the text itself).
void DDX_CBString(CDataExchange* pDX, int nIDC, std::string& value);
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, std::string& value);
void DDX_LBString(CDataExchange* pDX, int nIDC, std::string& value);
void DDX_LBStringExact(CDataExchange* pDX, int nIDC, std::string& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
// Subclasses the control into a member wrapper (once).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& control);

// Loading limits the edit to nChars; saving refuses a longer text.
void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int nChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
