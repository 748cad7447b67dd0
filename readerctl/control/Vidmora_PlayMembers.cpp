// The members of the dispatch interface that open and play a recording, step it and show it.
#include "readerctl/control/Vidmora.h"

#include "readerctl/core/LibraryAudio.h"
#include "readerctl/display/Snapshots.h"

namespace mor::readerctl {

using com::DispResult;
using com::Variant;
using com::VT_I2;

DispResult<Variant> Vidmora::Call_EraseBorder(std::span<Variant>) {
    m_display->EraseBorder();
    return Variant();
}

// The result is 1 when a database fails to open and 0 when it opens; for a raw file it is what
// OpenRawFile returns. OpenFile stops the old source before it looks at the name, so a failed open
// still ends what was playing.
DispResult<Variant> Vidmora::Call_OpenFile(std::span<Variant> a) {
    return Variant::Integer(OpenFile(a[0].bstrVal()));
}

DispResult<Variant> Vidmora::Call_Pause(std::span<Variant>) {
    return Variant::Integer(m_playback->Pause());
}

DispResult<Variant> Vidmora::Call_SaveFile(std::span<Variant> a) {
    SaveFile(*this, a[0].bstrVal());
    return Variant();
}

// Play and Fast_Forward share row 107 of Custom, Reverse_Play and Rewind share row 108. The second
// argument tells them apart: 0 for plain play, 2 for the fast form. A change to either row
// therefore reaches two members.
DispResult<Variant> Vidmora::Call_Play(std::span<Variant>) {
    Custom(107, 0, 0);
    return Variant();
}

DispResult<Variant> Vidmora::Call_Reverse_Play(std::span<Variant>) {
    Custom(108, 0, 0);
    return Variant();
}

DispResult<Variant> Vidmora::Call_Fast_Forward(std::span<Variant>) {
    Custom(107, 2, 0);
    return Variant();
}

DispResult<Variant> Vidmora::Call_Rewind(std::span<Variant>) {
    Custom(108, 2, 0);
    return Variant();
}

DispResult<Variant> Vidmora::Call_Disconnect(std::span<Variant>) {
    m_playback->Disconnect();
    return Variant();
}

DispResult<Variant> Vidmora::Call_Field_Advance(std::span<Variant>) {
    m_playback->Field_Advance();
    return Variant();
}

DispResult<Variant> Vidmora::Call_Field_Reverse(std::span<Variant>) {
    m_playback->Field_Reverse();
    return Variant();
}

// This is the operator's Stop, which leaves a source in server mode running. OpenFile also calls
// StopPlay because it must end the source in that case too.
DispResult<Variant> Vidmora::Call_Stop_Play(std::span<Variant>) {
    m_playback->Stop_Play();
    return Variant();
}

// The position goes through a local that is written back after the call, so the argument shows the
// value as Set_Play_Position left it.
DispResult<Variant> Vidmora::Call_Set_Play_Position(std::span<Variant> a) {
    int32_t value = a[0].lVal();
    Set_Play_Position(value);
    a[0] = Variant::Long(value);
    return Variant();
}

DispResult<Variant> Vidmora::Call_Print_Image(std::span<Variant>) {
    Player().Mobile().Print_Image();
    return Variant();
}

// A camera outside 0-31 has the empty title.
DispResult<Variant> Vidmora::Call_Get_Camera_Title(std::span<Variant> a) {
    int16_t camera = a[0].iVal();
    // The test has to come before the cast to size_t below, which would turn -1 into a huge index.
    if (camera < 0 || camera > 31) {
        return Variant::String("");
    }
    return Variant::String(m_cameraTitles[size_t(camera)]);
}

DispResult<Variant> Vidmora::Call_Go_To_Time_Date(std::span<Variant> a) {
    Go_To_Time_Date(a[0].iVal(), a[1].iVal(), a[2].iVal(), a[3].iVal(), a[4].iVal(), a[5].iVal());
    return Variant();
}

DispResult<Variant> Vidmora::Call_EnableAudio(std::span<Variant> a) {
    LibraryAudio::EnableAudio(a[0].ChangeType(VT_I2).value().iVal());
    return Variant();
}

DispResult<Variant> Vidmora::Call_ShowVidmoraStudio(std::span<Variant>) {
    Custom(135, 0, 0);
    return Variant();
}

// SetVideoStandard keeps 1 as 1 and turns any other number into 0, which marks the source as PAL;
// passing 2 thus gives PAL.
DispResult<Variant> Vidmora::Call_SetVideoStandard(std::span<Variant> a) {
    SetVideoStandard(a[0].iVal());
    return Variant();
}

} // namespace mor::readerctl
