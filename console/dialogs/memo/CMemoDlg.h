#pragma once
// The small text box in which an operator writes a memo or a note, or reads an alarm's
// instructions (template 1293). The opener sets m_strSubject ("Instructions", "Selected Event"
// or a name) and, if it wants, m_strText, runs it modally and after IDOK reads m_strMemo: the
// text in one-line form, to be kept on one line of an events file.
//
// "Instructions" shows the text read-only, without Cancel. Any other subject takes a memo of at
// most 108 characters, with the caption "Memo For " and the subject ("Memo" for a selected
// event).

#include "platform/afx/Dialog.h"

#include <string>

class CMemoDlg : public CDialog {
public:
    static constexpr UINT IDD = 1293;
    enum : UINT { IDC_TEXT = 1561 };
    static constexpr int kMaxMemo = 108;
    static constexpr const char* kInstructions = "Instructions";
    static constexpr const char* kSelectedEvent = "Selected Event";

    static const DialogTemplate& Template();

    // The one-line form of a text: a text without a line break as it is; else its first line
    // (without the carriage return that ends it), two TABs, and the rest from that carriage
    // return (or line feed) on, each line feed a backslash. Readers turn each backslash back
    // into a line feed.
    static std::string OneLineForm(const std::string& text);

    explicit CMemoDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    std::string m_strSubject;
    std::string m_strText;
    // Set by OK only.
    std::string m_strMemo;
};
