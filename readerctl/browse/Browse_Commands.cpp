// The disk view's, the activity grid editor's and the text log's rows of Custom: 116 places
// the disk view, 140 opens the editor on the unit's active zones (after live look-in, 114), 149
// on the motion search's grids, 151 shows the disk view, 153 the text log. Then the text log as
// playback and the unit link fill it, and the control's handlers of its events.
#include "readerctl/browse/DiskBrowse.h"

#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbPrinter.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DiskViewState.h"

namespace mor::readerctl {

CommandRows DiskBrowse::Commands() {
    auto row = [](int16_t command, CommandAction act) {
        return CommandRow{CommandEntry::Custom, command, SourceBranch::Any, std::move(act)};
    };
    return {
        row(116,
            [](ControlContext&, const CommandCall& call) -> Result<int32_t> {
                DiskView().DiskViewDefaultTop = call.param1;
                DiskView().DiskViewDefaultLeft = call.param2;
                return 0;
            }),
        row(140,
            [this](ControlContext&, const CommandCall& call) -> Result<int32_t> {
                Custom(114);
                if (call.param1 < 0 || call.param1 > 255) {
                    return MakeError("overflow: " + std::to_string(call.param1) + " is no byte");
                }
                OpenActiveZones(call.param1);
                return 0;
            }),
        row(149,
            [this](ControlContext&, const CommandCall&) -> Result<int32_t> {
                OpenMotionSearchGrids();
                return 0;
            }),
        row(151,
            [this](ControlContext&, const CommandCall&) -> Result<int32_t> {
                ShowDiskView();
                return 0;
            }),
        row(153,
            [this](ControlContext&, const CommandCall&) -> Result<int32_t> {
                ShowAtmTextLog();
                return 0;
            }),
    };
}

// --- The text log ---

frmATMText* DiskBrowse::AtmTextWindow() const {
    return m_atmText && m_atmText->Loaded() ? m_atmText.get() : nullptr;
}

bool DiskBrowse::HasAtmTextLog() const {
    return AtmTextWindow() != nullptr;
}

void DiskBrowse::AddAtmText(const std::string& text, int16_t disk, int32_t block, uint8_t field,
                            uint32_t unitTime, uint8_t camera) {
    if (frmATMText* log = AtmTextWindow()) {
        log->AddText(text, disk, block, field, unitTime, camera);
    }
}

void DiskBrowse::ClearAtmTextLog() {
    if (frmATMText* log = AtmTextWindow()) {
        log->Clear_Log();
    }
}

void DiskBrowse::ShowAtmTextLog() {
    m_retired.clear();
    if (!m_atmText) {
        m_atmText = std::make_unique<frmATMText>(static_cast<AtmTextEvents&>(*this));
        m_atmText->fileSaveFolder = [this] {
            auto folder = m_control.StoredProperty("FileSaveFolder").ToString();
            return folder.ok() ? folder.value() : std::string();
        };
    }
    frmATMText& log = *m_atmText;
    if (!log.Loaded() && !log.Load()) {
        return;
    }
    if (log.IsIconic()) {
        log.ShowWindow(SW_RESTORE);
    }
    log.Show();
}

void DiskBrowse::UnloadAtmTextLog() {
    if (frmATMText* log = AtmTextWindow()) {
        log->Unload(); // its Done releases it
    }
}

// --- ATMTextLog_ handlers ---

void DiskBrowse::PositionPlayPointer(int16_t& disk, int32_t& block, uint8_t& field,
                                     uint8_t& camera) {
    if (m_hooks.positionPlayAtField) {
        m_hooks.positionPlayAtField(block, field, disk, camera);
    }
}

void DiskBrowse::Done() {
    // Raised as the window unloads: it goes once its own call has returned.
    if (m_atmText) {
        m_retired.push_back(std::move(m_atmText));
    }
}

void DiskBrowse::PrintPicture(int16_t& currentY) {
    // The picture's place on the page is fixed, whatever the log has printed above it.
    (void)currentY;
    PrintPictureForLog(m_control.Picture1());
}

void DiskBrowse::PrintPictureForLog(vb::VbPictureBox& picture) {
    vb::VbPrinter& printer = vb::Printer();
    const int16_t scaleMode = printer.ScaleMode();
    printer.SetScaleMode(vb::vbInches);
    const CSize size = picture.ImageSize();
    if (size.cx > 0 && size.cy > 0) {
        constexpr double kHeightInches = 3.0;
        const double width = kHeightInches * double(size.cx) / double(size.cy);
        printer.PaintPicture(picture.Image(), 0.5, 0.5, width, kHeightInches);
    }
    printer.SetScaleMode(scaleMode);
}

void DiskBrowse::LoadFormInfo(frmATMText& window) {
    CRect r;
    window.GetWindowRect(&r);
    int32_t left = vb::PixelsToTwips(r.left);
    int32_t top = vb::PixelsToTwips(r.top);
    int32_t unused = 0;
    m_control.Raise().AskStringDataCommand(ContainerData::WindowPlace, frmATMText::kName, left, top,
                                           unused);
    window.MoveWindow(vb::TwipsToPixels(left), vb::TwipsToPixels(top), r.Width(), r.Height());
}

void DiskBrowse::SaveFormInfo(frmATMText& window) {
    CRect r;
    window.GetWindowRect(&r);
    const int32_t state = window.IsIconic() ? 1 : window.IsZoomed() ? 2 : 0;
    m_control.Raise().GenericStringDataCommand(ContainerData::SaveWindowPlace, frmATMText::kName,
                                               vb::PixelsToTwips(r.left), vb::PixelsToTwips(r.top),
                                               state);
}

} // namespace mor::readerctl
