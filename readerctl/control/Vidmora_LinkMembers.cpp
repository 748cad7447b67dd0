// The members of the dispatch interface that reach the unit link: the generic entries, the
// connections, the requests a container asks of a unit, and the record files of what it sends.
#include "readerctl/control/Vidmora.h"

#include "readerctl/unitlink/UnitLink.h"

namespace mor::readerctl {

using com::DispResult;
using com::DispStatus;
using com::Variant;
using com::VT_BYTES;
using com::VT_I2;

// Arguments are read by position and the length of the span is not checked here, so the caller
// must pass at least three. The same holds for the other members that index their span.
DispResult<Variant> Vidmora::Call_Custom(std::span<Variant> a) {
    return Variant::Long(Custom(a[0].iVal(), a[1].lVal(), a[2].lVal()));
}

// The text goes to CustomWithString as a local and is put back into the fourth argument after the
// call, whatever the result, so the container sees the text as the method left it.
DispResult<Variant> Vidmora::Call_CustomWithString(std::span<Variant> a) {
    std::string text = a[3].bstrVal();
    const int32_t result = CustomWithString(a[0].iVal(), a[1].lVal(), a[2].lVal(), text);
    a[3] = Variant::String(text);
    return Variant::Long(result);
}

// Deref unwraps an argument passed by reference. CustomWithVariant returns 0 on every path, so the
// container cannot tell from the result whether the bytes went to the dome; command 0 without
// bytes leaves just a warning.
DispResult<Variant> Vidmora::Call_CustomWithVariant(std::span<Variant> a) {
    return Variant::Long(CustomWithVariant(a[0].iVal(), a[1].lVal(), a[2].lVal(), a[3].Deref()));
}

DispResult<Variant> Vidmora::Call_CustomWithManyStrings(std::span<Variant> a) {
    CustomWithManyStrings(a[0].lVal(), a[1].lVal(), a[2].lVal(), a[3].lVal(), a[4].bstrVal(),
                          a[5].bstrVal(), a[6].bstrVal(), a[7].bstrVal());
    return Variant();
}

namespace {

// Connect and Connect_Live: the address actually used goes back to the caller.
DispResult<Variant> ConnectTo(readerctl::UnitLink* link, std::span<Variant> a,
                              int16_t (readerctl::UnitLink::*connect)(std::string&, int32_t)) {
    // With no link the container gets 0 and its address argument stays as it was passed.
    if (!link) {
        return Variant::Integer(0);
    }
    std::string host = a[0].bstrVal();
    // The method takes the address by reference and may replace it, so the write-back below has to
    // come after this call. It happens on a failed connection too.
    const int16_t result = (link->*connect)(host, a[1].lVal());
    a[0] = Variant::String(host);
    return Variant::Integer(result);
}

} // namespace

DispResult<Variant> Vidmora::Call_Connect(std::span<Variant> a) {
    return ConnectTo(Link(), a, &readerctl::UnitLink::Connect);
}

DispResult<Variant> Vidmora::Call_Connect_Live(std::span<Variant> a) {
    return ConnectTo(Link(), a, &readerctl::UnitLink::Connect_Live);
}

// Does not go through ConnectTo because the socket type is a third argument that must also travel
// back to the caller.
DispResult<Variant> Vidmora::Call_Connect_Generic(std::span<Variant> a) {
    readerctl::UnitLink* link = Link();
    if (!link) {
        return Variant::Integer(0);
    }
    std::string host = a[0].bstrVal();
    int16_t socketType = a[2].iVal();
    const int16_t result = link->Connect_Generic(host, a[1].lVal(), socketType);
    a[0] = Variant::String(host);
    a[2] = Variant::Integer(socketType); // 0 for a type outside 0-2
    return Variant::Integer(result);
}

// Without a link the password is dropped and the call still succeeds, so a container that sets it
// too early hears nothing of it.
DispResult<Variant> Vidmora::Call_Set_Password(std::span<Variant> a) {
    if (readerctl::UnitLink* link = Link()) {
        link->Set_Password(a[0].bstrVal());
    }
    return Variant();
}

DispResult<Variant> Vidmora::Call_SendDataBlk(std::span<Variant> a) {
    readerctl::UnitLink* link = Link();
    // Block 1 with bytes goes to the disk browser and needs no link; other blocks need both a link
    // and bytes. A value that is not bytes is ignored here, whereas Set_Menu_Block passes it on as
    // an empty block.
    if (a[0].iVal() == 1 && a[1].Deref().ValueType() == VT_BYTES) {
        // An activity grid for the editor, whether or not a unit is linked.
        m_diskBrowse->SendDataBlk1(a[1].Deref().bytes());
    } else if (link && a[1].Deref().ValueType() == VT_BYTES) {
        // Each unsigned byte is widened to its own 32-bit value, so 200 arrives as 200 and not as
        // a negative number.
        const std::vector<uint8_t>& bytes = a[1].Deref().bytes();
        link->SendDataBlk(a[0].iVal(), std::vector<int32_t>(bytes.begin(), bytes.end()));
    }
    return Variant();
}

// Runs row 114 of Custom, as the playback member below runs row 115. Both return before the
// request is sent, since the engine does that on a later tick.
DispResult<Variant> Vidmora::Call_Enter_Live_Look_In_Mode(std::span<Variant>) {
    Enter_Live_Look_In_Mode();
    return Variant();
}

DispResult<Variant> Vidmora::Call_Enter_Playback_Mode(std::span<Variant>) {
    Enter_Playback_Mode();
    return Variant();
}

// The container gets back the quality capped at 4, without the offset for black and white. With
// quality 7 and bw 1, Custom 124 receives 9 while the argument returns as 4.
DispResult<Variant> Vidmora::Call_Set_Image_Quality(std::span<Variant> a) {
    int32_t quality = a[0].lVal();
    Set_Image_Quality(quality, a[1].lVal());
    a[0] = Variant::Long(quality);
    return Variant();
}

// A key outside 0-255 becomes an overflow error for the container. A valid key with no link is
// reported as success although nothing is queued.
DispResult<Variant> Vidmora::Call_Send_Key_Code(std::span<Variant> a) {
    if (DispStatus sent = Send_Key_Code(a[0].iVal()); !sent.ok()) {
        return sent.error();
    }
    return Variant();
}

// Camera and event code must each be 0-255. Send_ATM_Text tests them before it looks for a link,
// so a bad number is an error even when no unit is connected.
DispResult<Variant> Vidmora::Call_Send_ATM_Text(std::span<Variant> a) {
    if (DispStatus sent = Send_ATM_Text(a[0].iVal(), a[1].iVal(), a[2].bstrVal()); !sent.ok()) {
        return sent.error();
    }
    return Variant();
}

DispResult<Variant> Vidmora::Call_Send_PTZ_Command(std::span<Variant> a) {
    m_steering->Send_PTZ_Command(a[0].iVal(), a[1].iVal(), a[2].iVal());
    return Variant();
}

DispResult<Variant> Vidmora::Call_Get_Status_Info(std::span<Variant>) {
    Get_Status_Info();
    return Variant();
}

DispResult<Variant> Vidmora::Call_Set_Custom_Camera_Mask(std::span<Variant> a) {
    Set_Custom_Camera_Mask(a[0].boolVal(), a[1].lVal(), a[2].lVal());
    return Variant();
}

// A block number outside 0-255 is no error for the container, unlike a bad key code:
// Get_Menu_Block writes a warning, asks for nothing, and this still returns success.
DispResult<Variant> Vidmora::Call_Get_Menu_Block(std::span<Variant> a) {
    Get_Menu_Block(a[0].iVal());
    return Variant();
}

DispResult<Variant> Vidmora::Call_Set_Menu_Block(std::span<Variant> a) {
    Set_Menu_Block(a[0].Deref());
    return Variant();
}

// Overwrite only when the container passed True.
DispResult<Variant> Vidmora::Call_Open_Record_File(std::span<Variant> a) {
    // True converts to -1 as a 16-bit integer, so a container that passes the number 1 does not
    // overwrite. A flag that cannot be converted counts as False instead of failing the call.
    const DispResult<Variant> flag = a[1].ChangeType(VT_I2);
    const bool overwrite = flag.ok() && flag.value().iVal() == -1;
    return Variant::Long(m_recordFile->Open_Record_File(a[0].bstrVal(), overwrite));
}

DispResult<Variant> Vidmora::Call_Start_Recording(std::span<Variant> a) {
    return Variant::Long(m_recordFile->Start_Recording(a[0].lVal()));
}

DispResult<Variant> Vidmora::Call_Stop_Recording(std::span<Variant>) {
    return Variant::Long(m_recordFile->Stop_Recording());
}

DispResult<Variant> Vidmora::Call_Close_Record_File(std::span<Variant>) {
    return Variant::Long(m_recordFile->Close_Record_File());
}

DispResult<Variant> Vidmora::Call_Open_Record_File_60D(std::span<Variant> a) {
    return Variant::Long(Open_Record_File_60D(a[0].bstrVal(), a[1].boolVal()));
}

DispResult<Variant> Vidmora::Call_Start_Recording_60D(std::span<Variant> a) {
    return Variant::Long(Start_Recording_60D(a[0].lVal(), a[1].boolVal()));
}

DispResult<Variant> Vidmora::Call_Stop_Recording_60D_And_Close_File(std::span<Variant>) {
    return Variant::Long(Stop_Recording_60D_And_Close_File());
}

} // namespace mor::readerctl
