#include "readerctl/browse/frmPrintPreview.h"

#include "platform/vb/VbPrintDoc.h"

namespace mor::readerctl {

namespace {

// The print control's place in the window, in twips; the preview lays its pages out in it.
constexpr vb::VbTwipsRect kPrinterPlace{60, 60, 7860, 7590};
constexpr unsigned kPrinterId = 0x7E01;

} // namespace

const vb::VbFormTemplate frmPrintPreview::kTemplate{
    .name = "frmPrintPreview",
    .caption = "Print Preview",
    .width = 7980,
    .height = 8265,
    .border = vb::VbBorderStyle::FixedSingle,
    .maxButton = false,
    .startUp = vb::VbStartUpPosition::WindowsDefault,
    .controls =
        {
            vb::VbLiteral(vb::VbButtonLine("cmdOK", {3382, 7770, 1215, 375}, 0), "OK"),
        },
};

frmPrintPreview::frmPrintPreview() : SearchForm(kTemplate) {
    onLoad = [this] { Form_Load(); };
    // The pages go with the window; the next printing builds them in a new print control.
    onUnload = [this] { m_printer.reset(); };
    OnClick("cmdOK", [this](int) { Unload(); });
}

frmPrintPreview::~frmPrintPreview() = default;

void frmPrintPreview::Form_Load() {
    m_printer = std::make_unique<vb::VbPrintDoc>();
    m_printer->onBeforeHeader = [this] { BeforeHeader(); };
    m_printer->onBeforeFooter = [this] { BeforeFooter(); };
    m_printer->onAfterHeader = [this] { AfterDecoration(); };
    m_printer->onAfterFooter = [this] { AfterDecoration(); };
    // Without its preview the print control still builds and prints the pages.
    (void)m_printer->CreatePreview(
        this, kPrinterId,
        CRect(vb::TwipsToPixels(kPrinterPlace.left), vb::TwipsToPixels(kPrinterPlace.top),
              vb::TwipsToPixels(kPrinterPlace.left + kPrinterPlace.width),
              vb::TwipsToPixels(kPrinterPlace.top + kPrinterPlace.height)));
}

void frmPrintPreview::BeforeHeader() {
    m_savedTextSize = m_printer->TextSize();
    m_printer->SetTextSize(kHeaderTextSize);
    m_printer->SetTextBold(true);
}

void frmPrintPreview::BeforeFooter() {
    m_savedTextSize = m_printer->TextSize();
    m_printer->SetTextSize(kFooterTextSize);
}

void frmPrintPreview::AfterDecoration() {
    m_printer->SetTextSize(m_savedTextSize);
    m_printer->SetTextBold(false);
}

} // namespace mor::readerctl
