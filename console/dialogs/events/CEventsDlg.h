#pragma once
// The events list (template 1291, "Events"): the lines of the events file of this login
// (m_bUserLog 0) or of a stored activity log (m_bUserLog 1, m_strLogFile), filtered by kind,
// with the response, note or memo of the selected line, a memo to add, the listing to print,
// and the still captured with a "Video Capture" line to view, print or delete.
//
// A still is named only from the capture root of the path module, a user folder a user can
// have and a stamp of digits in range: a doctored line names no file. Ends with IDOK, or
// kViewResult with m_strCaptureFile the still to show.

#include "platform/afx/Dialog.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class ConsoleServices;
class EventsPrinting;

class CEventsDlg : public CDialog {
public:
    static constexpr UINT IDD = 1291;
    enum : UINT {
        IDC_HEADS = 1554,
        IDC_LIST = 1553,
        IDC_RESPONSE_LABEL = 1555,
        IDC_RESPONSE = 1556,
        IDC_ALARMS = 1559,
        IDC_CAPTURE = 203,
        IDC_ALL = 1582,
        IDC_ACCESS = 1085,
        IDC_MEMO_BOX = 1081,
        IDC_VIEW = 1557,
        IDC_PRINT = 1583,
        IDC_DELETE = 1584,
        IDC_MEMO = 1558,
        IDC_PROGRESS = 1026,
    };
    static constexpr int kViewResult = 10;
    // Events mode: more lines than this ask for a new login.
    static constexpr size_t kMaxEvents = 32000;
    static constexpr int kVisibleLines = 13;

    static const DialogTemplate& Template();

    // `printing` may be null: printing then says there is no printer.
    explicit CEventsDlg(ConsoleServices& services, EventsPrinting* printing = nullptr,
                        CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;

    // Refills the list from m_Lines and the ticked boxes.
    void ApplyFilters();
    // The still of the selected line (full Windows path); empty when there is none.
    std::string GetCaptureFileName() const;

    int m_bUserLog = 0;
    std::string m_strLogFile;
    // The stored activity log where it lies, when the opener knows the very file; else it is
    // found from m_strLogFile.
    std::filesystem::path m_LogFileOnDisk;
    std::string m_strCaptureFile;
    // ".tga"; the DirectShow builds save their stills as ".jpg" and may show them outside
    // the console: they set m_bOutsideDisplayBuild, and View then reads [Settings]
    // "UseOutsideCaptureDisplay" and, when it is not 0, opens the still with m_openOutside
    // (the desktop's viewer) and stays open.
    std::string m_strStillExtension = ".tga";
    bool m_bOutsideDisplayBuild = false;
    std::function<bool(const std::string& windowsPath)> m_openOutside;
    std::vector<std::string> m_Lines;

private:
    void ReadFile(bool withLimit);
    void OnSelchangeList();
    void OnFilterBox(UINT id);
    void OnMemo();
    void OnView();
    void OnDelete();
    void OnPrint();
    void PrintListing();
    void PrintStill();
    // Print reads "Print", Delete and View are disabled, no line is selected.
    void ResetSelection();
    // The still of the selected line below the capture root ("bob\03\07090531.tga").
    std::string SelectedStill() const;
    std::string SelectedLine() const;
    std::string UserFolder() const;
    bool Ticked(UINT id) const { return IsDlgButtonChecked(static_cast<int>(id)) != 0; }

    ConsoleServices& m_services;
    EventsPrinting* m_printing;
};
