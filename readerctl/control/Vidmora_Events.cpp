/*
 * Packs the arguments of each typed event into Variants and passes them to RaiseEvent under the
 * event's id. Ids, argument order and types must agree with VidmoraEventTable, because
 * DeliverVidmoraEvent reads the arguments back by position. Two events also serve as questions:
 * GenericStringDataCommand and GenericStringCommand read their arguments again after RaiseEvent
 * and keep the container's answer in m_stringDataAnswer and m_stringAnswer. A caller must read
 * such an answer before the same event is raised again, since the next raise replaces it.
 */
#include "readerctl/control/Vidmora.h"

// The typed events, each raised as its numbered event of __Vidmora.

namespace mor::readerctl {

using com::Variant;

namespace {

// Wraps one part of an EventTime as the 16-bit type its row declares.
Variant Time(int16_t value) {
    return Variant::Integer(value);
}

} // namespace

// The four events of a button, its shift keys and a point.
void Vidmora::RaisePointerEvent(com::DISPID id, int16_t button, int16_t shift, float x, float y) {
    // The order button, shift, x, y is shared by rows 6, 15, 16 and 17, so one array serves them
    // all.
    Variant args[] = {Variant::Integer(button), Variant::Integer(shift), Variant::Single(x),
                      Variant::Single(y)};
    RaiseEvent(id, args);
}

void Vidmora::MenuBlock(const Variant& data) {
    // The Variant goes out with whatever type it holds, as the row declares VT_VARIANT.
    Variant args[] = {data};
    RaiseEvent(1, args);
}

void Vidmora::GenericStringDataCommand(int16_t command, const std::string& str, int32_t val1,
                                       int32_t val2, int32_t val3) {
    Variant args[] = {Variant::Integer(command), Variant::String(str), Variant::Long(val1),
                      Variant::Long(val2), Variant::Long(val3)};
    RaiseEvent(2, args);
    // The answer starts as the values sent, so a container that writes nothing answers with them.
    // It is set after RaiseEvent returns: if a handler causes the same event to be raised again,
    // the outer event's answer is the one that remains. Command and text are kept so that a reader
    // can check which question was answered.
    m_stringDataAnswer = {command, str, val1, val2, val3};
    for (auto [arg, value] : {std::pair{&args[2], &m_stringDataAnswer.val1},
                              {&args[3], &m_stringDataAnswer.val2},
                              {&args[4], &m_stringDataAnswer.val3}}) {
        // A value that does not convert to a Long leaves the sent one in place. If val2 goes out
        // as 5 and the container writes 8, the answer is 8; if it writes something unconvertible,
        // it stays 5.
        if (com::DispResult<int32_t> written = arg->ToLong(); written.ok()) {
            *value = written.value();
        }
    }
}

void Vidmora::AskStringDataCommand(int16_t command, const std::string& str, int32_t& val1,
                                   int32_t& val2, int32_t& val3) {
    // The three values are both the defaults offered and the place of the answer. They go out by
    // value, so the caller's variables change only in the lines below.
    GenericStringDataCommand(command, str, val1, val2, val3);
    val1 = m_stringDataAnswer.val1;
    val2 = m_stringDataAnswer.val2;
    val3 = m_stringDataAnswer.val3;
}

void Vidmora::GenericStringCommand(int16_t command, const std::string& str) {
    Variant args[] = {Variant::Integer(command), Variant::String(str)};
    RaiseEvent(3, args);
    // Only the text is read back, with the sent text as the fallback. The command stored beside it
    // is the one sent, which lets a reader tell answers apart, as describeUnit does with 102.
    com::DispResult<std::string> written = args[1].ToString();
    m_stringAnswer = {command, written.ok() ? written.value() : str};
}

void Vidmora::GenericCommand(int16_t command) {
    Variant args[] = {Variant::Integer(command)};
    RaiseEvent(4, args);
}

void Vidmora::New2MBBlockLoaded(int32_t value, int32_t min, int32_t max) {
    Variant args[] = {Variant::Long(value), Variant::Long(min), Variant::Long(max)};
    RaiseEvent(5, args);
}

void Vidmora::UserClickedControl(int16_t button, int16_t shift, float x, float y) {
    RaisePointerEvent(6, button, shift, x, y);
}

void Vidmora::DisplayMessage(const std::string& message) {
    Variant args[] = {Variant::String(message)};
    RaiseEvent(7, args);
}

void Vidmora::DisplayLED(bool state) {
    Variant args[] = {Variant::Boolean(state)};
    RaiseEvent(8, args);
}

void Vidmora::ChangedSize() {
    // No arguments, to match the empty parameter list of row 9.
    RaiseEvent(9, {});
}

void Vidmora::Click() {
    RaiseEvent(10, {});
}

void Vidmora::DblClick() {
    RaiseEvent(11, {});
}

void Vidmora::KeyDown(int16_t keyCode, int16_t shift) {
    Variant args[] = {Variant::Integer(keyCode), Variant::Integer(shift)};
    RaiseEvent(12, args);
}

void Vidmora::KeyPress(int16_t keyAscii) {
    Variant args[] = {Variant::Integer(keyAscii)};
    RaiseEvent(13, args);
}

void Vidmora::KeyUp(int16_t keyCode, int16_t shift) {
    Variant args[] = {Variant::Integer(keyCode), Variant::Integer(shift)};
    RaiseEvent(14, args);
}

void Vidmora::MouseDown(int16_t button, int16_t shift, float x, float y) {
    RaisePointerEvent(15, button, shift, x, y);
}

void Vidmora::MouseMove(int16_t button, int16_t shift, float x, float y) {
    RaisePointerEvent(16, button, shift, x, y);
}

void Vidmora::MouseUp(int16_t button, int16_t shift, float x, float y) {
    RaisePointerEvent(17, button, shift, x, y);
}

void Vidmora::UpLoadDataBlk(int16_t cmdtype, const std::vector<uint8_t>& blkData) {
    Variant args[] = {Variant::Integer(cmdtype), Variant::Bytes(blkData)};
    RaiseEvent(18, args);
}

void Vidmora::WaveletInfo(const Variant& waveletData, int16_t cameraNumber,
                          const std::string& cameraTitle, const std::string& atmTextString,
                          const std::string& timeStamp, int16_t videoStandard, int16_t flags,
                          int32_t blockNumber, int16_t fieldNumber) {
    // Nine arguments in the order of row 19; blockNumber is the only Long among the numbers, the
    // others being 16-bit.
    Variant args[] = {waveletData,
                      Variant::Integer(cameraNumber),
                      Variant::String(cameraTitle),
                      Variant::String(atmTextString),
                      Variant::String(timeStamp),
                      Variant::Integer(videoStandard),
                      Variant::Integer(flags),
                      Variant::Long(blockNumber),
                      Variant::Integer(fieldNumber)};
    RaiseEvent(19, args);
}

void Vidmora::RQDate(const std::string& strDate) {
    Variant args[] = {Variant::String(strDate)};
    RaiseEvent(20, args);
}

void Vidmora::RecordingStopped(int32_t numberOfRecordedImages) {
    Variant args[] = {Variant::Long(numberOfRecordedImages)};
    RaiseEvent(21, args);
}

void Vidmora::Recorded60DBlock(int32_t blockCount, int32_t total, const EventTime& begin,
                               const EventTime& end) {
    // Two counts, then six parts for each time, make the 14 arguments of row 22. Begin must start
    // at index 2 and end at index 8, where DeliverVidmoraEvent reads them.
    Variant args[] = {Variant::Long(blockCount), Variant::Long(total), Time(begin.hours),
                      Time(begin.minutes),       Time(begin.seconds),  Time(begin.day),
                      Time(begin.month),         Time(begin.year),     Time(end.hours),
                      Time(end.minutes),         Time(end.seconds),    Time(end.day),
                      Time(end.month),           Time(end.year)};
    RaiseEvent(22, args);
}

void Vidmora::RecordingStopped60D(int32_t numberOfRecordedBlocks) {
    Variant args[] = {Variant::Long(numberOfRecordedBlocks)};
    RaiseEvent(23, args);
}

void Vidmora::RecordingError(int16_t number, const std::string& message) {
    Variant args[] = {Variant::Integer(number), Variant::String(message)};
    RaiseEvent(24, args);
}

void Vidmora::StatusInfo(const std::string& statusStr, const Variant& rawData) {
    // rawData is passed on unconverted, as the second argument of row 25 is a VT_VARIANT.
    Variant args[] = {Variant::String(statusStr), rawData};
    RaiseEvent(25, args);
}

} // namespace mor::readerctl
