#pragma once
// The control's events to its container, one typed method each, in the order and with the
// arguments of the event interface __Vidmora. Subsystems raise them through ControlContext; the
// facade turns each into its numbered event, and a container or a test may turn them back.

#include "platform/com/Variant.h"
#include "readerctl/core/ContainerEvents.h"
#include "readerctl/core/UnitTimeText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mor::readerctl {

class VidmoraEvents {
public:
    virtual ~VidmoraEvents() = default;

    virtual void MenuBlock(const com::Variant& data) = 0;
    virtual void GenericStringDataCommand(int16_t command, const std::string& str, int32_t val1,
                                          int32_t val2, int32_t val3) = 0;
    // GenericStringDataCommand as a question: what the container writes into the three values
    // comes back in them (a window's saved place at its load). Without a container, nothing.
    virtual void AskStringDataCommand(int16_t command, const std::string& str, int32_t& val1,
                                      int32_t& val2, int32_t& val3) = 0;
    virtual void GenericStringCommand(int16_t command, const std::string& str) = 0;
    virtual void GenericCommand(int16_t command) = 0;

    // The numbered events by name.
    void GenericStringDataCommand(ContainerData command, const std::string& str, int32_t val1,
                                  int32_t val2, int32_t val3) {
        GenericStringDataCommand(NumberOf(command), str, val1, val2, val3);
    }
    void AskStringDataCommand(ContainerData command, const std::string& str, int32_t& val1,
                              int32_t& val2, int32_t& val3) {
        AskStringDataCommand(NumberOf(command), str, val1, val2, val3);
    }
    void GenericStringCommand(ContainerText command, const std::string& str) {
        GenericStringCommand(NumberOf(command), str);
    }
    void GenericCommand(ContainerCommand command) { GenericCommand(NumberOf(command)); }

    virtual void New2MBBlockLoaded(int32_t value, int32_t min, int32_t max) = 0;
    virtual void UserClickedControl(int16_t button, int16_t shift, float x, float y) = 0;
    virtual void DisplayMessage(const std::string& message) = 0;
    virtual void DisplayLED(bool state) = 0;
    virtual void ChangedSize() = 0;
    virtual void Click() = 0;
    virtual void DblClick() = 0;
    virtual void KeyDown(int16_t keyCode, int16_t shift) = 0;
    virtual void KeyPress(int16_t keyAscii) = 0;
    virtual void KeyUp(int16_t keyCode, int16_t shift) = 0;
    virtual void MouseDown(int16_t button, int16_t shift, float x, float y) = 0;
    virtual void MouseMove(int16_t button, int16_t shift, float x, float y) = 0;
    virtual void MouseUp(int16_t button, int16_t shift, float x, float y) = 0;
    virtual void UpLoadDataBlk(int16_t cmdtype, const std::vector<uint8_t>& blkData) = 0;
    virtual void WaveletInfo(const com::Variant& waveletData, int16_t cameraNumber,
                             const std::string& cameraTitle, const std::string& atmTextString,
                             const std::string& timeStamp, int16_t videoStandard, int16_t flags,
                             int32_t blockNumber, int16_t fieldNumber) = 0;
    virtual void RQDate(const std::string& strDate) = 0;
    virtual void RecordingStopped(int32_t numberOfRecordedImages) = 0;
    virtual void Recorded60DBlock(int32_t blockCount, int32_t total, const EventTime& begin,
                                  const EventTime& end) = 0;
    virtual void RecordingStopped60D(int32_t numberOfRecordedBlocks) = 0;
    virtual void RecordingError(int16_t number, const std::string& message) = 0;
    virtual void StatusInfo(const std::string& statusStr, const com::Variant& rawData) = 0;
};

} // namespace mor::readerctl
