#pragma once
// The activity grid editor: per camera, which of the picture's 16 by 16 cells count as active.
// In active-zone mode it edits the connected unit's grids, asking the control for each camera's
// grid the first time it is chosen and handing the saved ones back at OK; in motion-search
// mode it edits the motion search's 16 grids and the camera it searches.

#include "platform/vb/VbForm.h"
#include "readerctl/browse/ActGridAnswers.h"
#include "readerctl/browse/clsActGrid.h"

#include <cstdint>
#include <span>

namespace mor::vb {
class VbPictureBox;
}

namespace mor::readerctl {

// The editor's four events; arguments by reference.
class ActGridEvents {
public:
    virtual ~ActGridEvents() = default;
    virtual void ActCam(uint8_t& camera) = 0;
    virtual void ReqActData(uint8_t& camera) = 0;
    virtual void ActDone() = 0;
    virtual void ActCancel() = 0;
};

class frmActGrid : public vb::VbForm {
public:
    static constexpr int kMaxCameras = 16;

    explicit frmActGrid(ActGridEvents& events);
    ~frmActGrid() override;

    // The window the editor is loaded over when it loads (the container's), so that it stands
    // above it; none: a window of its own without an owner.
    void SetOwner(CWnd* owner) { m_owner = owner; }
    // Active-zone mode for 1 to 16 cameras; any other count is refused (false, logged) and the
    // editor shows nothing new.
    bool Init(uint8_t cameras);
    // Motion-search mode on `camera` (0-15); a camera above 15 opens on camera 0, logged.
    void InitMotionSearchGridForTriplex(uint8_t& camera);
    void DrawActGrid();
    // A byte of a grid the editor asked for: it goes to the grid of the camera whose request is
    // the oldest unanswered one, whichever camera is current now.
    void SetCamActGridData(uint8_t index, uint8_t value);
    // The 32 bytes of one answer: the oldest request is answered and the grid drawn. Bytes
    // nobody asked for are dropped (false, logged).
    bool ReceiveGridBytes(std::span<const uint8_t> bytes);
    uint8_t GetMaxCam() const { return uint8_t(m_grids.Count()); }
    // 1 and the camera's grid when the camera is below the camera count; else 0.
    uint8_t GetCamActGrid(uint8_t camera, clsActGrid*& grid) const;

    // Closes the window (nothing when it is already closing).
    void CloseEditor();
    bool Closing() const { return m_closing; }

    // What tests and the desktop checks drive and read.
    bool MotionSearchMode() const { return m_motionMode; }
    uint8_t CurrentCamera() const { return m_currentCamera; }
    bool Dirty() const { return m_dirty; }
    vb::VbPictureBox* Picture() const;
    void PressCell(float x, float y);
    void ChooseCamera(int row);
    void ClickButton(const char* name, int index = -1);
    // The display hands the next decoded field over as the grid's background.
    void TakePicture(vb::VbPictureBox& field);

    static constexpr COLORREF kEnabledColour = RGB(120, 255, 120);
    static constexpr COLORREF kDisabledColour = RGB(255, 51, 51);

private:
    void Form_Load();
    void OnClick(const std::string& name, int index);
    void CameraSelected();
    void ConfirmGridSave();
    void FillCell(int row, int column, COLORREF colour);
    void EditAll(uint8_t value);
    void ClickOK();
    void ClickCancel();
    void ShowSave(bool visible);
    clsActGrid* Current() const;

    ActGridEvents& m_events;
    ActGridAnswers m_grids;
    uint8_t m_currentCamera = 0;
    bool m_dirty = false;
    bool m_motionMode = false;
    bool m_closing = false;
    CWnd* m_owner = nullptr;
};

} // namespace mor::readerctl
