/*
 * Answers the image log window's events and prints its ticked images. Attach ties the window's
 * callbacks to the handlers here, which pass the work on to the container, the stored images or
 * the printer. PrintPicture works out one Layout and has PrintLarge or PrintSmall show each record
 * on the control's display and copy that picture to the page. Records that could not be drawn
 * gather in one list, which TellLeftOut reports last.
 */
#include "readerctl/browse/ImageLogEvents.h"

#include "platform/vb/VbListView.h"
#include "platform/vb/VbLoginName.h"
#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbPrintDoc.h"
#include "platform/vb/VbPrinter.h"
#include "platform/vb/VbPrompts.h"
#include "readerctl/browse/FormPlace.h"
#include "readerctl/browse/frmImageLog.h"
#include "readerctl/browse/frmPrintPreview.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/SmallHelpers.h"
#include "readerctl/core/UnitTimeText.h"
#include "readerctl/core/UserTexts.h"

namespace mor::readerctl {

namespace {

constexpr double kTwipsPerInch = 1440;
constexpr const char* kBadgeLabel = "BADGE ID:";

} // namespace

ImageLogEvents::ImageLogEvents(ControlContext& control, StoredImages& images)
    : m_control(control), m_images(images) {}

ImageLogEvents::~ImageLogEvents() = default;

void ImageLogEvents::Attach(frmImageLog& window) {
    // The window gets the setting's address, and PrintPicture reads the same setting to choose
    // between the two layouts.
    window.SetPageLayoutFlag(&m_control.Settings().Registry.PageLayout);
    // The callbacks keep a plain pointer to this object, and those for Done and PrintPicture also
    // a reference to the window, so both must still exist when one fires.
    window.Done = [this, &window] { Done(window); };
    window.LoadFormInfo = [this](vb::VbForm& form) { LoadFormInfo(form); };
    window.SaveFormInfo = [this](vb::VbForm& form) { SaveFormInfo(form); };
    window.PlayImage = [this](int32_t recId) { PlayImage(recId); };
    window.Refresh = [this] { Refresh(); };
    window.PrintPicture = [this, &window](const std::vector<int32_t>& recIds,
                                          const std::string& badgeId, bool preview) {
        PrintPicture(recIds, badgeId, preview, &window);
    };
}

void ImageLogEvents::Done(vb::VbForm& window) {
    window.Hide();
}

void ImageLogEvents::LoadFormInfo(vb::VbForm& window) {
    LoadFormPlace(m_control, window);
}

void ImageLogEvents::SaveFormInfo(vb::VbForm& window) {
    SaveFormPlace(m_control, window);
}

void ImageLogEvents::PlayImage(int32_t recId) {
    m_images.PlayImage(recId);
}

void ImageLogEvents::Refresh() {
    uint8_t videoFormat = 0;
    // Any result but 0 counts as a failure. One of the two callbacks is then called, if it is set,
    // and never both.
    if (m_images.ReopenRqDatabase(videoFormat) != 0) {
        if (ReopenFailed) {
            ReopenFailed();
        }
        return;
    }
    if (Reopened) {
        Reopened(videoFormat);
    }
}

std::string ImageLogEvents::BuildUserBadgeLine() {
    return kBadgeLabel + vb::LoginName();
}

std::string ImageLogEvents::BadgeLine(const std::string& badgeId) {
    return badgeId.empty() ? BuildUserBadgeLine() : kBadgeLabel + badgeId;
}

std::string ImageLogEvents::HeaderText(const std::string& badgeLine) {
    return "|RQ9IMAGES\n" + NowGeneralDateText() + "\n" + badgeLine;
}

void ImageLogEvents::PrintPicture(const std::vector<int32_t>& recIds, const std::string& badgeId,
                                  bool preview, const frmImageLog* window) {
    // While play runs no image is shown on request: each page would show whatever play showed.
    if (CurrentPlay().playing && StopPlay) {
        StopPlay();
    }
    // The display is brought to its single view before it is measured, because the page takes both
    // the picture and its proportions from it.
    if (ShowFullScreen) {
        ShowFullScreen();
    }
    vb::VbPrinter& printer = vb::Printer();
    // The caller's scale is kept and put back at the end; until then the printer works in inches,
    // so ScaleWidth can be set against the page width.
    const int16_t savedScale = printer.ScaleMode();
    (void)printer.SetScaleMode(vb::vbInches);
    Layout layout;
    // Width is in twips and ScaleWidth now in inches. A page of 12240 twips is 8.5 inches wide;
    // with 8 inches printable, the margin is (8.5 - 8) / 2 = 0.25.
    layout.pageWidth = printer.Width() / kTwipsPerInch;
    layout.margin = (layout.pageWidth - printer.ScaleWidth()) / 2;
    layout.header = HeaderText(BadgeLine(badgeId));
    if (!m_preview) {
        m_preview = std::make_unique<frmPrintPreview>();
    }
    (void)m_preview->Load();
    vb::VbPrintDoc* doc = m_preview->VSPrinter1();
    std::vector<int32_t> leftOut;
    int error = vb::vbErrNone;
    if (doc) {
        doc->SetPreview(preview);
        const CSize display = m_control.Picture1().ImageSize();
        const bool large = m_control.Settings().Registry.PageLayout != 0;
        // With that page, a large image is 8 inches wide and a small one (8 - 0.5) / 2 = 3.75. On
        // a display of 640 by 480 the small one is 2.8125 high. A display without width gives
        // height 0 instead of a division by zero.
        layout.imageWidth = large ? layout.pageWidth - 2 * layout.margin
                                  : (layout.pageWidth - 2 * layout.margin - kColumnGap) / 2;
        layout.imageHeight = display.cx > 0 ? layout.imageWidth * display.cy / display.cx : 0.0;
        const int placed = large ? PrintLarge(*doc, recIds, layout, leftOut)
                                 : PrintSmall(*doc, recIds, layout, leftOut);
        if (placed > 0) {
            error = doc->EndDoc();
        } else {
            // Nothing could be shown: no sheet of headers alone.
            doc->KillDoc();
        }
    }
    if (preview && m_preview->Loaded()) {
        m_preview->Show();
    }
    (void)printer.SetScaleMode(savedScale);
    if (error != vb::vbErrNone) {
        TellPrintFailed("printing the image log", error);
    }
    TellLeftOut(leftOut, window);
}

void ImageLogEvents::UnloadPrintPreview() {
    // Only the window is unloaded. The object stays, and the next PrintPicture loads it again.
    if (m_preview) {
        (void)m_preview->Unload();
    }
}

bool ImageLogEvents::ShowForPrint(int32_t recId, std::vector<int32_t>& leftOut) {
    // Any outcome but Drawn leaves the record out, as the display would then not hold the picture
    // asked for.
    if (m_images.ShowStoredImage(recId) == StoredImages::Shown::Drawn) {
        return true;
    }
    leftOut.push_back(recId);
    return false;
}

void ImageLogEvents::DrawDisplay(vb::VbPrintDoc& doc, float x, float y, const Layout& layout) {
    (void)doc.DrawPicture(m_control.Picture1().Image(), vb::InchesText(x), vb::InchesText(y),
                          vb::InchesText(layout.imageWidth), vb::InchesText(layout.imageHeight));
}

int ImageLogEvents::PrintLarge(vb::VbPrintDoc& doc, const std::vector<int32_t>& recIds,
                               const Layout& layout, std::vector<int32_t>& leftOut) {
    (void)doc.StartDoc();
    int placed = 0;
    for (const int32_t recId : recIds) {
        if (!ShowForPrint(recId, leftOut)) {
            continue;
        }
        // A page is begun for an image only, so the last page is never empty.
        if (placed > 0) {
            (void)doc.NewPage();
        }
        doc.SetHeader(layout.header);
        (void)doc.SetCurrentX(vb::InchesText(float(layout.margin)));
        DrawDisplay(doc, float(layout.margin), float(doc.CurrentY()), layout);
        doc.SetFooter(kFooterText);
        ++placed;
    }
    return placed;
}

int ImageLogEvents::PrintSmall(vb::VbPrintDoc& doc, const std::vector<int32_t>& recIds,
                               const Layout& layout, std::vector<int32_t>& leftOut) {
    (void)doc.StartDoc();
    float x = float(layout.margin);
    float y = float(kFirstRowTop);
    doc.SetHeader(layout.header);
    int row = 1;
    int placed = 0;
    for (const int32_t recId : recIds) {
        if (!ShowForPrint(recId, leftOut)) {
            continue;
        }
        // The places count the images printed, so one left out leaves no hole.
        if (placed % 2 == 0 && placed != 0) {
            // A row is full after two images. With images 2.8125 high, the third goes to (2.8125 +
            // 0.4) * 1 + 1 = 4.2125 inches and the fifth to 7.425.
            y = float((layout.imageHeight + kRowGap) * row + kFirstRowTop);
            x = float(layout.margin);
            ++row;
        }
        // Six is even too, so the row step above has just run and its place is overwritten here.
        // This test must stay second: the other way round, the seventh image would land in the
        // second row of the new page.
        if (placed % kSmallImagesPerPage == 0 && placed != 0) {
            x = float(layout.margin);
            y = float(kFirstRowTop);
            (void)doc.NewPage();
            doc.SetHeader(layout.header);
            row = 1;
        }
        DrawDisplay(doc, x, y, layout);
        x = float(x + layout.imageWidth + kColumnGap);
        doc.SetFooter(kFooterText);
        ++placed;
    }
    return placed;
}

void ImageLogEvents::TellLeftOut(const std::vector<int32_t>& leftOut, const frmImageLog* window) {
    if (leftOut.empty()) {
        return;
    }
    std::string text = GetResText(TextId::ErrorReadingFromFile);
    vb::VbListView* list = window ? window->List() : nullptr;
    for (const int32_t recId : leftOut) {
        const std::string key = "Rec" + std::to_string(recId);
        // Without a window, or when the list no longer has the record, the key itself, such as
        // Rec12, stands in the message.
        const int row = list ? list->IndexOfKey(key) : -1;
        // As the list shows the image: its time and camera title.
        text += "\r\n" + (row >= 0 ? list->ItemText(row, 1) + "  " + list->ItemText(row, 2) : key);
    }
    vb::MsgBox(text, vb::vbExclamation, GetResText(TextId::Message));
    m_control.Raise().GenericCommand(ContainerCommand::DisplayCleared);
}

} // namespace mor::readerctl
