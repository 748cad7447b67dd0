/*
 * Turns each event call into the row struct of the same name and appends it to rows, the one piece
 * of state the handlers share. Nothing is filtered or merged, so a row's index is the position of
 * its call, and two identical calls leave two equal rows. Strings and byte vectors are copied into
 * the row, so a caller may reuse its buffers as soon as the handler returns.
 */
#include "readerctl/EventRecorder.h"

namespace mor::readerctl::test {

// Defaulted here and not in the class: building and destroying the vector of rows needs the
// variant's code, and a default in the header would generate it again in the sources that include
// it.
EventRecorder::EventRecorder() = default;
EventRecorder::~EventRecorder() = default;

void EventRecorder::MenuBlock(const Variant& data) {
    rows.push_back(row::MenuBlock{data});
}
// The three values are filled by position and share one type, so swapping two of them here would
// still compile. AskStringDataCommand also ends up in this handler.
void EventRecorder::GenericStringDataCommand(int16_t command, const std::string& str, int32_t val1,
                                             int32_t val2, int32_t val3) {
    rows.push_back(row::GenericStringDataCommand{command, str, val1, val2, val3});
}
void EventRecorder::GenericStringCommand(int16_t command, const std::string& str) {
    rows.push_back(row::GenericStringCommand{command, str});
}
void EventRecorder::GenericCommand(int16_t command) {
    rows.push_back(row::GenericCommand{command});
}
void EventRecorder::New2MBBlockLoaded(int32_t value, int32_t min, int32_t max) {
    rows.push_back(row::New2MBBlockLoaded{value, min, max});
}
void EventRecorder::UserClickedControl(int16_t button, int16_t shift, float x, float y) {
    rows.push_back(row::UserClickedControl{button, shift, x, y});
}
void EventRecorder::DisplayMessage(const std::string& message) {
    rows.push_back(row::DisplayMessage{message});
}
void EventRecorder::DisplayLED(bool state) {
    rows.push_back(row::DisplayLED{state});
}
// The empty braces leave the row's placeholder field at 0, so two of these rows compare equal.
void EventRecorder::ChangedSize() {
    rows.push_back(row::ChangedSize{});
}
void EventRecorder::Click() {
    rows.push_back(row::Click{});
}
void EventRecorder::DblClick() {
    rows.push_back(row::DblClick{});
}
void EventRecorder::KeyDown(int16_t keyCode, int16_t shift) {
    rows.push_back(row::KeyDown{keyCode, shift});
}
void EventRecorder::KeyPress(int16_t keyAscii) {
    rows.push_back(row::KeyPress{keyAscii});
}
void EventRecorder::KeyUp(int16_t keyCode, int16_t shift) {
    rows.push_back(row::KeyUp{keyCode, shift});
}
void EventRecorder::MouseDown(int16_t button, int16_t shift, float x, float y) {
    rows.push_back(row::MouseDown{button, shift, x, y});
}
void EventRecorder::MouseMove(int16_t button, int16_t shift, float x, float y) {
    rows.push_back(row::MouseMove{button, shift, x, y});
}
void EventRecorder::MouseUp(int16_t button, int16_t shift, float x, float y) {
    rows.push_back(row::MouseUp{button, shift, x, y});
}
void EventRecorder::UpLoadDataBlk(int16_t cmdtype, const std::vector<uint8_t>& blkData) {
    rows.push_back(row::UpLoadDataBlk{cmdtype, blkData});
}
// Nine fields by position, in the order of the row's declaration. The braces refuse to narrow
// blockNumber into a 16-bit field, but would accept videoStandard and flags the wrong way round.
void EventRecorder::WaveletInfo(const Variant& waveletData, int16_t cameraNumber,
                                const std::string& cameraTitle, const std::string& atmTextString,
                                const std::string& timeStamp, int16_t videoStandard, int16_t flags,
                                int32_t blockNumber, int16_t fieldNumber) {
    rows.push_back(row::WaveletInfo{waveletData, cameraNumber, cameraTitle, atmTextString,
                                    timeStamp, videoStandard, flags, blockNumber, fieldNumber});
}
void EventRecorder::RQDate(const std::string& strDate) {
    rows.push_back(row::RQDate{strDate});
}
void EventRecorder::RecordingStopped(int32_t numberOfRecordedImages) {
    rows.push_back(row::RecordingStopped{numberOfRecordedImages});
}
void EventRecorder::Recorded60DBlock(int32_t blockCount, int32_t total, const EventTime& begin,
                                     const EventTime& end) {
    rows.push_back(row::Recorded60DBlock{blockCount, total, begin, end});
}
void EventRecorder::RecordingStopped60D(int32_t numberOfRecordedBlocks) {
    rows.push_back(row::RecordingStopped60D{numberOfRecordedBlocks});
}
void EventRecorder::RecordingError(int16_t number, const std::string& message) {
    rows.push_back(row::RecordingError{number, message});
}
void EventRecorder::StatusInfo(const std::string& statusStr, const Variant& rawData) {
    rows.push_back(row::StatusInfo{statusStr, rawData});
}

} // namespace mor::readerctl::test
