#pragma once
// The "Image Log" window: the stills of the open mobile unit's recording, one row each (time,
// camera title, camera number), a check box in front of each. The operator ticks the stills
// that matter, clicks one to show it, and prints or previews the ticked ones. Playback walks
// the ticked rows in the order the list shows them and marks each still as it is shown. The
// window never reads the recording; a row's key is "Rec" + the record's ID. Its File menu
// prints, previews, sets the printer up and opens the Page Layout window, which goes when the
// log is done or unloaded.

#include "readerctl/browse/SearchForm.h"
#include "readerctl/browse/frmPageLayout.h"
#include "readerctl/core/ImageLogWindow.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mor::vb {
class VbListView;
}

namespace mor::readerctl {

class frmImageLog : public SearchForm, public ImageLogWindow {
public:
    static const vb::VbFormTemplate kTemplate;
    // The most stills a preview takes at once.
    static constexpr int32_t kMaxPreviewImages = 150;

    frmImageLog();

    // ImageLogWindow.
    void AddText(const std::string& description, uint32_t unitTime, uint8_t camera,
                 int32_t recId) override;
    void SetMarker(int32_t recId) override;
    int32_t GetSel() override;
    int32_t GetNextSelRecID() override;
    int32_t GetPreviousSelRecID() override;
    int32_t GetNextSelRecIDByCam(int32_t camera) override;
    int32_t GetPreviousSelRecIDByCam(int32_t camera) override;
    void Show() override;

    // Whether a ticked row holds that record, or shows that camera (0-based).
    bool IsChecked(int32_t recId) const;
    int16_t IsCameraSelected(int32_t camera) const;
    void SetDisplayInfo(int32_t fpgaVersion, int32_t ioCodeVersion, int32_t ioMenuVersion,
                        const std::string& badgeId);

    // The control's page layout flag of the printouts (1 Large, 0 Small), which the Page Layout
    // window shows and sets; none until the control gives it.
    void SetPageLayoutFlag(int16_t* flag) { m_pageLayoutFlag = flag; }

    vb::VbListView* List() const;
    // The Page Layout window the File menu opens.
    frmPageLayout& PageLayoutWindow() { return m_pageLayout; }
    // As a person's clicks: a row (the mouse released over it), a check box, a column header,
    // and the File menu's commands.
    void ClickRow(int index);
    void ClickCheck(int index);
    void ClickColumn(int column);
    void Print();
    void PrintPreview();
    void PageLayout();
    void PrintSetup();

    // Events.
    std::function<void(vb::VbForm&)> SaveFormInfo;
    std::function<void(vb::VbForm&)> LoadFormInfo;
    std::function<void()> Done;
    std::function<void(int32_t recId)> PlayImage;
    std::function<void(const std::vector<int32_t>& recIds, const std::string& badgeId,
                       bool preview)>
        PrintPicture;
    std::function<void()> Refresh;

private:
    int32_t RecIdAt(int index) const;
    // The camera column of a row equals camera + 1.
    bool ShowsCamera(int index, int32_t camera) const;
    // Checked rows whose camera passes `wanted` (-1: any), from `from` (1-based) up or down to
    // `to`; the first one's position, 0 for none (also when `to` lies the other way).
    enum class Walk { Up, Down };
    int FindChecked(Walk walk, int from, int to, int32_t wanted) const;
    std::vector<int32_t> CheckedIds() const;
    void RaiseDone();
    void BuildMenus();
    void UnloadPageLayout();

    int32_t m_currentIndex = 0;
    int32_t m_pendingRecId = -1;
    std::string m_badgeId;
    int16_t* m_pageLayoutFlag = nullptr;
    frmPageLayout m_pageLayout;
};

} // namespace mor::readerctl
