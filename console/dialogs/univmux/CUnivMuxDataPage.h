#pragma once
// The wizard's first page (template 2558): the multiplexer's number, 1 to 64.

#include "platform/afx/PropertyPage.h"

class CUnivMuxSheet;

class CUnivMuxDataPage : public CPropertyPage {
public:
    static constexpr UINT IDD = 2558;
    enum : UINT { IDC_NUMBER_LABEL = 1611, IDC_NUMBER = 1032 };
    static constexpr int kNumbers = 64;

    static const DialogTemplate& Template();

    explicit CUnivMuxDataPage(CUnivMuxSheet& sheet);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnSetActive() override;
    // Leaving with a number chosen: the number goes into the multiplexer.
    BOOL OnKillActive() override;

    int m_nNumber = -1; // the list's index: number - 1
    bool m_bTouched = false;

private:
    void OnSelchangeNumber();

    CUnivMuxSheet& m_sheet;
};
