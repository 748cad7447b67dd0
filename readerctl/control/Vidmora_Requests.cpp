// The container's methods that ask the connected unit for something. None sends: each stores
// what its request carries and raises the request's flag, most through a row of Custom, and the
// engine sends the request on a later tick.
#include "readerctl/control/Vidmora.h"

#include "platform/win/Warning.h"

#include <algorithm>

namespace mor::readerctl {

void Vidmora::Enter_Live_Look_In_Mode() {
    Custom(114, 0, 0);
}

void Vidmora::Enter_Playback_Mode() {
    Custom(115, 0, 0);
}

void Vidmora::Set_Image_Quality(int32_t& quality, int32_t bw) {
    // 0-4 for colour, 5-9 for black and white. A negative quality stays out of both ranges, so
    // that it changes nothing rather than turning black and white into the best colour.
    quality = std::min(quality, 4);
    Custom(124, bw != 0 && quality >= 0 ? quality + 5 : quality, 0);
}

com::DispStatus Vidmora::Send_Key_Code(int16_t key) {
    if (key < 0 || key > 255) {
        return com::MakeDispError(com::kErrOverflow);
    }
    if (readerctl::UnitLink* link = Link()) {
        (void)link->SendKeyCode(key);
    }
    return {};
}

com::DispStatus Vidmora::Send_ATM_Text(int16_t camera, int16_t eventCode, const std::string& text) {
    // Refused here, where the caller hears it, rather than dropped when the request is built.
    if (camera < 0 || camera > 255 || eventCode < 0 || eventCode > 255) {
        return com::MakeDispError(com::kErrOverflow);
    }
    if (readerctl::UnitLink* link = Link()) {
        (void)link->SendAtmText(camera, eventCode, text);
    }
    return {};
}

int32_t Vidmora::CustomWithVariant(int16_t command, int32_t, int32_t, const com::Variant& data) {
    if (command != 0) {
        return 0;
    }
    com::DispResult<std::vector<uint8_t>> bytes = data.ToBytes();
    if (!bytes.ok()) {
        win::ReportWarning("Vidmora: CustomWithVariant 0 without bytes for the dome: " +
                           bytes.error().description);
        return 0;
    }
    m_unitLink->Dome().RemoteSendPtz(bytes.value());
    return 0;
}

void Vidmora::Get_Status_Info() {
    if (readerctl::UnitLink* link = Link()) {
        link->AskForStatus();
    }
}

void Vidmora::Set_Custom_Camera_Mask(bool enableMask, int32_t mask16, int32_t mask32) {
    if (readerctl::UnitLink* link = Link()) {
        link->SetCustomCameraMask(enableMask, mask16, mask32);
    }
}

void Vidmora::Get_Menu_Block(int16_t blockNumber) {
    // A number that is no block would name the block asked for before.
    if (blockNumber < 0 || blockNumber > 255) {
        win::ReportWarning("Vidmora: Get_Menu_Block " + std::to_string(blockNumber) +
                           " is no block (0-255): nothing asked");
        return;
    }
    if (readerctl::UnitLink* link = Link()) {
        link->LinkFlags().containerAskedMenuBlock = true;
    }
    Custom(137, blockNumber, 0);
}

void Vidmora::Set_Menu_Block(const com::Variant& data) {
    readerctl::UnitLink* link = Link();
    if (!link) {
        return;
    }
    // Anything but bytes is a block of no values: refused and still handled for the container.
    com::DispResult<std::vector<uint8_t>> bytes = data.ToBytes();
    std::vector<int32_t> values;
    if (bytes.ok()) {
        values.assign(bytes.value().begin(), bytes.value().end());
    }
    link->SendDataBlk(0, values);
}

void Vidmora::SetVideoStandard(int16_t vs) {
    VideoStandard = vs == 1 ? 1 : 0;
    SourceState source = Source();
    source.isPal = VideoStandard == 0;
    SetSource(source);
}

} // namespace mor::readerctl
