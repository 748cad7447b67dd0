#pragma once
// The control's handlers of the image log's events: hiding the window, keeping its place with
// the container, showing one stored image, listing the recording anew, and printing or
// previewing the ticked images. A printout shows each image on the display first and copies
// the display's picture onto the page: one image a page in the Large layout, six a page in two
// columns and three rows in the Small one. Play stops before a printout, so each page shows the
// image asked for; an image that cannot be shown is left out and named after the printout.

#include "readerctl/core/StoredImages.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mor::vb {
class VbForm;
class VbPrintDoc;
} // namespace mor::vb

namespace mor::readerctl {

class ControlContext;
class frmImageLog;
class frmPrintPreview;

class ImageLogEvents {
public:
    // Inches of the printout.
    static constexpr double kFirstRowTop = 1.0;
    static constexpr double kRowGap = 0.4;
    static constexpr double kColumnGap = 0.5;
    static constexpr int kSmallImagesPerPage = 6;

    ImageLogEvents(ControlContext& control, StoredImages& images);
    ~ImageLogEvents();
    ImageLogEvents(const ImageLogEvents&) = delete;
    ImageLogEvents& operator=(const ImageLogEvents&) = delete;

    // What the handlers ask of the control: play stopped; the single view of Full_Screen_Mode
    // 1; after the recording opened again, the rest of an opening with the engine started on
    // it; after it could not, the recording counted as closed.
    std::function<void()> StopPlay;
    std::function<void()> ShowFullScreen;
    std::function<void(uint8_t videoFormat)> Reopened;
    std::function<void()> ReopenFailed;

    // The window's events come to the handlers below; its page layout is the control's flag.
    void Attach(frmImageLog& window);

    void Done(vb::VbForm& window);
    void LoadFormInfo(vb::VbForm& window);
    void SaveFormInfo(vb::VbForm& window);
    void PlayImage(int32_t recId);
    void Refresh();
    // The ticked images in the order given; `window` names the images left out.
    void PrintPicture(const std::vector<int32_t>& recIds, const std::string& badgeId, bool preview,
                      const frmImageLog* window = nullptr);

    // "BADGE ID:" followed by the name the user logged in with ("BADGE ID:" alone without one).
    static std::string BuildUserBadgeLine();
    // The header's last line: the badge that came with the event, else the user's.
    static std::string BadgeLine(const std::string& badgeId);
    // The page header and footer of the printout.
    static std::string HeaderText(const std::string& badgeLine);
    static constexpr const char* kFooterText = "|Page%d";

    // The print preview window: loaded by the first printing, unloaded by its OK or with the
    // control.
    frmPrintPreview* PrintPreviewWindow() const { return m_preview.get(); }
    void UnloadPrintPreview();

private:
    struct Layout {
        double margin = 0;
        double pageWidth = 0;
        double imageWidth = 0;
        double imageHeight = 0;
        std::string header;
    };
    // Shows one image for the printout; false (the record noted) when it could not be.
    bool ShowForPrint(int32_t recId, std::vector<int32_t>& leftOut);
    // The pages of each layout; the number of images placed.
    int PrintLarge(vb::VbPrintDoc& doc, const std::vector<int32_t>& recIds, const Layout& layout,
                   std::vector<int32_t>& leftOut);
    int PrintSmall(vb::VbPrintDoc& doc, const std::vector<int32_t>& recIds, const Layout& layout,
                   std::vector<int32_t>& leftOut);
    // The display's picture on the page.
    void DrawDisplay(vb::VbPrintDoc& doc, float x, float y, const Layout& layout);
    // One message after the printout naming the images left out.
    void TellLeftOut(const std::vector<int32_t>& leftOut, const frmImageLog* window);

    ControlContext& m_control;
    StoredImages& m_images;
    std::unique_ptr<frmPrintPreview> m_preview;
};

} // namespace mor::readerctl
