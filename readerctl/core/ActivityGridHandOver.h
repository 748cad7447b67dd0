#pragma once
// Where the display hands the next drawn picture when the activity-grid editor asked for one
// (GridImageRequested -1): the editor takes Picture1's persistent image as its grid's picture
// and draws its grid over it.

namespace mor::vb {
class VbPictureBox;
} // namespace mor::vb

namespace mor::readerctl {

class ActivityGridHandOver {
public:
    virtual ~ActivityGridHandOver() = default;
    virtual void TakeGridPicture(vb::VbPictureBox& picture) = 0;
};

} // namespace mor::readerctl
