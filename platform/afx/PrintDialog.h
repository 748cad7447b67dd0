#pragma once
// The printer chosen for a print run: the default printer, or the one a person picks in the print
// dialog. Setting MOR_DEFAULT_PRINTER_PDF to a file name makes the default printer a PDF writer
// to that file (machines without a printer, and the tests).

#include "platform/afx/AfxTypes.h"

#include <memory>
#include <string>

class CDC;
class CWnd;
namespace mor::afx {
class PrinterImpl;

inline constexpr const char* kPrinterPdfVariable = "MOR_DEFAULT_PRINTER_PDF";
inline constexpr const char* kNoPrinterMessage =
    "No default printer installed.\nInstall a printer, or set MOR_DEFAULT_PRINTER_PDF to a file "
    "name to print into a PDF file.";
} // namespace mor::afx

class CPrintDialog {
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    ~CPrintDialog();
    CPrintDialog(const CPrintDialog&) = delete;
    CPrintDialog& operator=(const CPrintDialog&) = delete;

    // Takes the default printer without showing anything; FALSE when there is none.
    BOOL GetDefaults();
    // The dialog on the default printer (through the framework's prompts): IDOK or IDCANCEL;
    // IDCANCEL at once when there is no printer.
    int DoModal();
    BOOL HasPrinter() const;
    std::string GetDeviceName() const;
    // The page range a person asked for; 0 and 0 for all pages.
    UINT GetFromPage() const;
    UINT GetToPage() const;
    void SetPageBounds(UINT nMinPage, UINT nMaxPage);

    // A DC that draws on the chosen printer (null without one); StartDoc begins the output.
    std::unique_ptr<CDC> CreatePrinterDC();

    BOOL m_bPrintSetupOnly;
    CWnd* m_pParentWnd;

    mor::afx::PrinterImpl& Impl() const { return *m_pImpl; }

private:
    std::unique_ptr<mor::afx::PrinterImpl> m_pImpl;
};
