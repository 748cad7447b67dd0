#pragma once
// All that a subsystem of the control sees of it: its events, the two pictures, its timers by
// name, the settings, the stored properties, member windows, the wait box, the audio output,
// and the source. The facade implements it; a subsystem never includes the facade.

#include "readerctl/core/BlockTables.h"
#include "readerctl/core/ControlSettings.h"
#include "readerctl/core/MemberWindow.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/VidmoraEvents.h"
#include "readerctl/core/WaitBox.h"

#include "platform/com/Variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace mor::vb {
class VbPictureBox;
class VbTimer;
} // namespace mor::vb

namespace mor::readerctl {

class clsAudio;
class DisplayService;
class UnitLinkService;

class ControlContext {
public:
    virtual ~ControlContext() = default;

    // The container's events.
    virtual VidmoraEvents& Raise() = 0;

    // The display surface and the snapshot work surface.
    virtual vb::VbPictureBox& Picture1() = 0;
    virtual vb::VbPictureBox& Picture2() = 0;
    // The control's own size in pixels, as a layout makes it (a control without a window keeps
    // none).
    virtual void SetControlSize(int32_t widthPx, int32_t heightPx) = 0;
    // A timer of the control by its name ("tmrUpdate", "TmrTest"); none for another name.
    virtual vb::VbTimer* Timer(std::string_view name) = 0;

    virtual ControlSettings& Settings() = 0;
    // The camera titles the source brings, 32 of them.
    virtual CameraTitleSet& CameraTitles() = 0;
    // The camera-map menu takes its captions from the texts again.
    virtual void LoadMenuCaptions() = 0;

    // A persisted property by its bag name; Empty for a name that is none.
    virtual com::Variant StoredProperty(std::string_view name) const = 0;
    // Sets one and tells the container it changed; false for a name that is none.
    virtual bool SetStoredProperty(std::string_view name, com::Variant value) = 0;

    // Member windows by class name, owned by the control and closed when it ends.
    virtual std::shared_ptr<MemberWindow> OpenMemberWindow(const std::string& className) = 0;
    virtual void CloseMemberWindow(const std::string& className) = 0;
    virtual std::shared_ptr<MemberWindow> FindMemberWindow(const std::string& className) const = 0;

    virtual WaitBox& Wait() = 0;
    // The library's audio output; none when its device could not be opened.
    clsAudio* AudioOutput() const;

    // The neighbours on the display's and the link's floor.
    virtual DisplayService& Display() = 0;
    virtual UnitLinkService& UnitLink() = 0;

    // What is open: read by all, written only here.
    const SourceState& Source() const { return SourceSlot::Read(); }
    void SetSource(const SourceState& source) { SourceSlot::Write() = source; }
};

// A stored Boolean property ("WaveletInfoEnable"); `otherwise` when it is empty or no Boolean.
bool StoredFlag(const ControlContext& control, std::string_view name, bool otherwise);

// Full_Screen_Mode as the container reads it: the single view's size code, which is the value
// put plus 10 while the source is not PAL. The control's own readers read it here, never the
// value kept for saving, so that what the container reads is what the control acts on.
uint8_t FullScreenMode();
// Whether the screen shows one camera alone at the size of Full_Screen_Mode `value`.
bool ShowsSingleViewAt(ControlContext& control, uint8_t value);
// Full_Screen_Mode as the container puts it: kept for saving, the size code for the source's
// standard, and the single view laid out on a cleared picture; the container is told.
void PutFullScreenMode(ControlContext& control, uint8_t value);

} // namespace mor::readerctl
