#pragma once
// The "Print Preview" window: the print document in which the image log's printout is built,
// whether it is printed or previewed, with the pages shown above an OK button that unloads the
// window. Page headers are drawn in 16-point bold and footers in 8-point; the body keeps the
// text size in force before.

#include "readerctl/browse/SearchForm.h"

#include <memory>

namespace mor::vb {
class VbPrintDoc;
}

namespace mor::readerctl {

class frmPrintPreview : public SearchForm {
public:
    static const vb::VbFormTemplate kTemplate;
    static constexpr double kHeaderTextSize = 16;
    static constexpr double kFooterTextSize = 8;

    frmPrintPreview();
    ~frmPrintPreview() override;

    // The print control while the window is loaded (made anew with each load); null otherwise.
    vb::VbPrintDoc* VSPrinter1() const { return m_printer.get(); }

private:
    void Form_Load();
    void BeforeHeader();
    void BeforeFooter();
    void AfterDecoration();

    std::unique_ptr<vb::VbPrintDoc> m_printer;
    double m_savedTextSize = 0;
};

} // namespace mor::readerctl
