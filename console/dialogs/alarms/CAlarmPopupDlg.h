#pragma once
// The box an operator answers on clicking an alarm or access icon in alarm (template 1292): the
// alarm's title and instructions, Acknowledge or Shunt, and a prepared response or a note. It
// changes nothing of the alarm: the map view reads the choice after IDOK and acknowledges or
// shunts, takes the alarm off the active list and writes the activity line.
//
// The opener sets m_strTitle (the site's name, a space, the alarm number), m_strInstructions
// and m_bShunt (1 when the user may shunt this alarm). After IDOK m_bShunt is 1 for Shunt and
// 0 for Acknowledge, and m_strResponse holds the chosen response or note (empty: none).

#include "platform/afx/Dialog.h"

#include <string>

class ConsoleServices;

class CAlarmPopupDlg : public CDialog {
public:
    static constexpr UINT IDD = 1292;
    enum : UINT {
        IDC_INSTRUCTIONS = 1591,
        IDC_ACKNOWLEDGE = 1562,
        IDC_SHUNT = 197,
        IDC_RESPONSE = 1560,
    };
    // The first line of the response list: it opens the memo box for a note.
    static constexpr const char* kNote = "Note";
    static constexpr const char* kCaptionPrefix = "*ALARM*  ";

    static const DialogTemplate& Template();

    // The prepared responses come from the document; the display mode is the application's.
    explicit CAlarmPopupDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSelchangeResponse();

    std::string m_strTitle;
    std::string m_strInstructions;
    int m_bShunt = 0;
    std::string m_strResponse;

private:
    ConsoleServices& m_services;
};
