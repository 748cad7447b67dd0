#pragma once
// The animation control: plays an AVI clip (one video stream, no sound; see AviClip.h) centred
// in its window, one frame per tick of a timer of its form, over and over. A file it cannot
// play leaves it empty: the reason is logged once, nothing is shown to the user.

#include "platform/vb/AviClip.h"
#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbTimer.h"

#include <optional>
#include <string>

namespace mor::vb {

class VbContainer;

class VbAnimation : public VbPictureBox {
public:
    explicit VbAnimation(VbContainer& form);
    ~VbAnimation() override;

    // Opens the clip of `path`; false (and empty, the reason logged) when it cannot be played.
    // With AutoPlay it starts playing at once.
    bool Open(const std::string& path);
    // Opens a clip already read (tests, clips kept in memory).
    void OpenClip(AviClip clip);
    void Play();
    void Stop();
    // Empties the control.
    void Close();

    bool autoPlay = false;
    bool IsOpen() const { return m_clip.has_value(); }
    bool IsPlaying() const { return m_timer.Enabled(); }
    int CurrentFrame() const { return m_frame; }
    const AviClip* Clip() const { return m_clip ? &*m_clip : nullptr; }

private:
    void DrawFrame();
    std::optional<AviClip> m_clip;
    VbTimer m_timer;
    int m_frame = 0;
};

} // namespace mor::vb
