/*
 * Holds the printer for a print run and answers questions about it. The printer is made on first
 * need by GetDefaults, which DoModal also calls before handing over to the prompt handler; the
 * handler's dialog then changes that same QPrinter, so the page range and device name are read
 * straight from it. Until a printer exists, the getters give empty values or 0.
 */
#include "platform/afx/PrintDialog.h"

#include "platform/afx/DC.h"
#include "platform/afx/PaintScope.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/qt/AfxQt.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <cstdlib>

namespace mor::afx {
namespace {

// Device units of the PDF printer: a common laser printer's, so fonts sized in device units
// come out as they would on paper.
constexpr int kPdfResolutionDpi = 600;

} // namespace

PrinterImpl::PrinterImpl() = default;
PrinterImpl::~PrinterImpl() = default;

std::unique_ptr<QPrinter> MakeDefaultPrinter() {
    const char* pdf = std::getenv(kPrinterPdfVariable);
    // An empty variable counts as unset and falls through to the system's default printer.
    if (pdf && *pdf) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromLocal8Bit(pdf));
        printer->setResolution(kPdfResolutionDpi);
        return printer;
    }
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        return nullptr;
    }
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

QPrinter* PrinterOf(const CPrintDialog& dialog) {
    return dialog.Impl().printer.get();
}

} // namespace mor::afx

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD, CWnd* pParentWnd)
    : m_bPrintSetupOnly(bPrintSetupOnly), m_pParentWnd(pParentWnd),
      m_pImpl(std::make_unique<mor::afx::PrinterImpl>()) {}

// Defined here because the header only forward-declares PrinterImpl, and the unique_ptr needs the
// whole type to delete it.
CPrintDialog::~CPrintDialog() = default;

BOOL CPrintDialog::GetDefaults() {
    // A printer already held is kept, so a second call does not lose the settings made in the
    // dialog.
    if (!m_pImpl->printer) {
        m_pImpl->printer = mor::afx::MakeDefaultPrinter();
    }
    return HasPrinter();
}

int CPrintDialog::DoModal() {
    // Comes first, so that a call inside a paint is reported and answered as cancelled before any
    // printer is looked up.
    MOR_CHECK_NO_MODAL_IN_PAINT("print dialog", return IDCANCEL);
    if (!GetDefaults()) {
        return IDCANCEL;
    }
    return mor::afx::Prompts().RunPrintDialog(*this);
}

BOOL CPrintDialog::HasPrinter() const {
    return m_pImpl->printer ? TRUE : FALSE;
}

std::string CPrintDialog::GetDeviceName() const {
    if (!m_pImpl->printer) {
        return {};
    }
    // A PDF printer is named by its output file.
    if (m_pImpl->printer->outputFormat() == QPrinter::PdfFormat) {
        return mor::afx::FromQtLossy(m_pImpl->printer->outputFileName());
    }
    return mor::afx::FromQtLossy(m_pImpl->printer->printerName());
}

UINT CPrintDialog::GetFromPage() const {
    QPrinter* printer = m_pImpl->printer.get();
    // The pages count only when a range was chosen; otherwise 0 stands for all pages. The max
    // keeps a negative number from turning into a huge unsigned one.
    return printer && printer->printRange() == QPrinter::PageRange
               ? static_cast<UINT>(std::max(0, printer->fromPage()))
               : 0;
}

UINT CPrintDialog::GetToPage() const {
    QPrinter* printer = m_pImpl->printer.get();
    return printer && printer->printRange() == QPrinter::PageRange
               ? static_cast<UINT>(std::max(0, printer->toPage()))
               : 0;
}

void CPrintDialog::SetPageBounds(UINT nMinPage, UINT nMaxPage) {
    // Only stored here; RunPrintDialog passes both to the Qt dialog as the limits of its page
    // fields.
    m_pImpl->minPage = nMinPage;
    m_pImpl->maxPage = nMaxPage;
}

std::unique_ptr<CDC> CPrintDialog::CreatePrinterDC() {
    if (!m_pImpl->printer) {
        return nullptr;
    }
    auto dc = std::make_unique<CDC>();
    // The DC gets a plain pointer: the printer still belongs to this dialog and is destroyed with
    // it.
    mor::afx::AttachPrinter(*dc, m_pImpl->printer.get());
    return dc;
}
