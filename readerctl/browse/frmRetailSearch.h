#pragma once
// The "Retail Search" dialog: the operator picks a time range, cameras, search words and up to
// five numeric conditions for the ATM/POS text stored with a recording, and starts the search
// of the open recording database (an SQL text over RecordStream) or of the open raw recording.
// What was chosen is kept in the per-user settings under "Vidmora\Search" between uses.

#include "readerctl/browse/SearchForm.h"
#include "readerctl/core/UnitTimeText.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mor::vb {
class VbCheckList;
}

namespace mor::readerctl {

class frmRetailSearch : public SearchForm {
public:
    static const vb::VbFormTemplate kTemplate;
    static constexpr int kMaxWords = 25;
    static constexpr int kConditionRows = 5;
    static constexpr int kCameraBoxes = 16;

    frmRetailSearch();

    // What the dialog asks of the control: the container's cameras (bit i: camera i + 1) and
    // whether a raw recording is open with no unit linked.
    std::function<uint32_t()> containerCameraMask;
    std::function<bool()> rawRecordingWithoutLink;

    void LoadInfo();
    void SaveInfo();
    void ClearParams();
    // 0 to go on, 1 to stop.
    int SetParams();
    int Validate();
    std::string ConstructQueryString();
    void StartSearch() {}

    // The start and stop chosen now, as unit times.
    UnitTime StartTime() const;
    UnitTime StopTime() const;
    // The search words in list order, and which are checked.
    std::vector<std::string> Words() const;
    vb::VbCheckList* WordList() const;
    std::string ListCaption() const;

    // Events.
    std::function<void(vb::VbForm&)> LoadFormInfo;
    std::function<void(vb::VbForm&)> SaveFormInfo;
    std::function<void(const std::string& sql)> StartRetailSearch;
    std::function<void()> Start60DSearch;

private:
    void SetCaptions();
    void UpdateListCaption(bool afterAdd = false);
    void Add();
    void Remove();
    void ClearChecks();
    void Default();
    void CheckFirstCamera();
    void CheckContainerCameras();
    void StartSearchClicked();
    // A time from a calendar and its three spinners.
    UnitTime TimeOf(const char* calendar, const char* hours, const char* minutes,
                    const char* seconds) const;
    void ShowTime(UnitTime time, const char* calendar, const char* hours, const char* minutes,
                  const char* seconds);
    void Fail(const std::string& what, const std::string& description);
    bool m_saved = false;
};

} // namespace mor::readerctl
