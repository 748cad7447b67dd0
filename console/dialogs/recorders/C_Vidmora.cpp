/*
 * Drives an ActiveX control by dispatch number, turning each C++ call into an InvokeHelper call.
 * Members without arguments or result go through Method, while the others build their own call;
 * both ways end in Checked, which passes a failed member's name to m_onCallFailed. The argument
 * lists are variadic, so the compiler does not compare them with the VTS_ descriptions, and the
 * two must be changed together.
 */
#include "console/dialogs/recorders/C_Vidmora.h"

#include "platform/afx/ControlContainer.h"
#include "platform/base/Cp1252.h"
#include "platform/com/ClassRegistry.h"

namespace {

// These numbers have to agree with the control's own dispatch interface. Those starting with
// 0x6803 are used below to set properties, those starting with 0x6003 to call methods.
constexpr long kPause = 0x60030086;
constexpr long kPlayCamera = 0x6803000D;
constexpr long kConnect = 0x600300AC;
constexpr long kMultiScreenMode = 0x68030008;
constexpr long kFullScreenMode = 0x68030007;
constexpr long kPlay = 0x600300B4;
constexpr long kReversePlay = 0x600300B5;
constexpr long kFastForward = 0x600300B6;
constexpr long kRewind = 0x600300B7;
constexpr long kDisconnect = 0x600300B8;
constexpr long kFieldAdvance = 0x600300B9;
constexpr long kFieldReverse = 0x600300BA;
constexpr long kStopPlay = 0x600300BB;
constexpr long kEnterLiveLookInMode = 0x600300C4;
constexpr long kEnterPlaybackMode = 0x600300C5;
constexpr long kPrintImage = 0x600300C6;
constexpr long kWaveletInfoEnable = 0x68030001;
constexpr long kGoToTimeDate = 0x600300E1;

// The VTS_ macros are string literals with one byte for each argument, whereas InvokeHelper takes
// a BYTE pointer.
const BYTE* Params(const char* list) {
    return reinterpret_cast<const BYTE*>(list);
}

} // namespace

BOOL C_Vidmora::Create(const char*, const char* windowName, DWORD style, const CRect& rect,
                       CWnd* pParent, UINT nID, CCreateContext*) {
    return CreateControl(kClassId, windowName, style, rect, pParent, nID);
}

std::string C_Vidmora::CreationFailure() {
    // The test really makes an instance, which is dropped again when the function returns.
    auto made = mor::com::ClassRegistry::Instance().CreateInstance(kClassId);
    return made ? std::string() : made.error().message;
}

void C_Vidmora::Checked(BOOL done, const char* member) {
    // Without a handler a failure goes no further here, and the caller sees only the returned
    // value, if there is one.
    if (!done && m_onCallFailed) {
        m_onCallFailed(member);
    }
}

void C_Vidmora::Method(long dispid, const char* member) {
    Checked(InvokeHelper(dispid, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr), member);
}

short C_Vidmora::Pause() {
    // The preset gives a failed call a defined result, so a returned 0 alone does not tell failure
    // from an answer of 0.
    short result = 0;
    Checked(InvokeHelper(kPause, DISPATCH_METHOD, VT_I2, &result, nullptr), "Pause");
    return result;
}

void C_Vidmora::SetPlayCamera(short camera) {
    // A short passed through variadic arguments arrives as an int, which the cast spells out.
    Checked(InvokeHelper(kPlayCamera, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, Params(VTS_I2),
                         static_cast<int>(camera)),
            "PlayCamera");
}

// Both pointers must be valid: the host is read at once, and the control receives the addresses of
// a converted copy and of the port, so it can change either.
short C_Vidmora::Connect(std::string* host, long* remotePort) {
    short result = 0;
    // The control takes a container's text, UTF-8; the console's is 1252.
    std::string containerHost = mor::Cp1252ToUtf8(*host);
    Checked(InvokeHelper(kConnect, DISPATCH_METHOD, VT_I2, &result, Params(VTS_PBSTR VTS_PI4),
                         &containerHost, remotePort),
            "Connect");
    // The control may have changed the text, so it is converted back for the caller. If it has
    // characters that 1252 cannot hold, the conversion fails and *host keeps its old value.
    if (mor::Result<std::string> written = mor::Utf8ToCp1252(containerHost); written) {
        *host = std::move(written).value();
    }
    return result;
}

void C_Vidmora::SetMulti_Screen_Mode(short mode) {
    Checked(InvokeHelper(kMultiScreenMode, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, Params(VTS_I2),
                         static_cast<int>(mode)),
            "Multi_Screen_Mode");
}

void C_Vidmora::SetFull_Screen_Mode(short mode) {
    Checked(InvokeHelper(kFullScreenMode, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, Params(VTS_I2),
                         static_cast<int>(mode)),
            "Full_Screen_Mode");
}

void C_Vidmora::Play() {
    Method(kPlay, "Play");
}
void C_Vidmora::Reverse_Play() {
    Method(kReversePlay, "Reverse_Play");
}
void C_Vidmora::Fast_Forward() {
    Method(kFastForward, "Fast_Forward");
}
void C_Vidmora::Rewind() {
    Method(kRewind, "Rewind");
}
void C_Vidmora::Disconnect() {
    Method(kDisconnect, "Disconnect");
}
void C_Vidmora::Field_Advance() {
    Method(kFieldAdvance, "Field_Advance");
}
void C_Vidmora::Field_Reverse() {
    Method(kFieldReverse, "Field_Reverse");
}
void C_Vidmora::Stop_Play() {
    Method(kStopPlay, "Stop_Play");
}
void C_Vidmora::Enter_Live_Look_In_Mode() {
    Method(kEnterLiveLookInMode, "Enter_Live_Look_In_Mode");
}
void C_Vidmora::Enter_Playback_Mode() {
    Method(kEnterPlaybackMode, "Enter_Playback_Mode");
}
void C_Vidmora::Print_Image() {
    Method(kPrintImage, "Print_Image");
}

void C_Vidmora::SetWaveletInfoEnable(BOOL enable) {
    Checked(InvokeHelper(kWaveletInfoEnable, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr,
                         Params(VTS_BOOL), enable),
            "WaveletInfoEnable");
}

void C_Vidmora::Go_To_Time_Date(short* hours, short* minutes, short* seconds, short* day,
                                short* month, short* year) {
    // All six values are short pointers, so swapped arguments would still compile; the order is
    // hours, minutes, seconds, day, month, year.
    Checked(InvokeHelper(kGoToTimeDate, DISPATCH_METHOD, VT_EMPTY, nullptr,
                         Params(VTS_PI2 VTS_PI2 VTS_PI2 VTS_PI2 VTS_PI2 VTS_PI2), hours, minutes,
                         seconds, day, month, year),
            "Go_To_Time_Date");
}
