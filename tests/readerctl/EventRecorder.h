/*
 * Gives a test a typed, comparable log of the control's events. The row macro makes one struct per
 * event, EventRow can hold one of them at a time, and EventRecorder overrides the event functions
 * to append a row for each call. A test passes the recorder where VidmoraEvents is wanted, runs
 * the code, then compares rows as a whole or narrows it with Of or Only. A new event needs a row
 * struct, an entry in EventRow and a handler.
 */
#pragma once
// The control's events as typed rows, in the order they were raised: what a subsystem raises
// through its context, or what a container hears once the rows are read back from the events.

#include "readerctl/core/VidmoraEvents.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace mor::readerctl::test {

using com::Variant;

namespace row {
// The macro adds the semicolon after the field list, so a list is written without its last one:
// "int16_t keyCode; int16_t shift" becomes two complete members. The defaulted comparison goes
// member by member, so each field's type needs an equality operator of its own.
#define MOR_EVENT_ROW(Name, ...)                                                                   \
    struct Name {                                                                                  \
        __VA_ARGS__;                                                                               \
        bool operator==(const Name&) const = default;                                              \
    }
MOR_EVENT_ROW(MenuBlock, Variant data);
MOR_EVENT_ROW(GenericStringDataCommand, int16_t command; std::string str; int32_t val1;
              int32_t val2; int32_t val3);
MOR_EVENT_ROW(GenericStringCommand, int16_t command; std::string str);
MOR_EVENT_ROW(GenericCommand, int16_t command);
MOR_EVENT_ROW(New2MBBlockLoaded, int32_t value; int32_t min; int32_t max);
// The coordinates are compared as exact floats, so an expected row has to carry the same value
// that was raised, not a rounded one.
MOR_EVENT_ROW(UserClickedControl, int16_t button; int16_t shift; float x; float y);
MOR_EVENT_ROW(DisplayMessage, std::string message);
MOR_EVENT_ROW(DisplayLED, bool state);
// An event without arguments still needs something for the macro's field list. The placeholder
// stays 0 when the row is built with empty braces, so it does not affect comparisons.
MOR_EVENT_ROW(ChangedSize, int unused = 0);
MOR_EVENT_ROW(Click, int unused = 0);
MOR_EVENT_ROW(DblClick, int unused = 0);
MOR_EVENT_ROW(KeyDown, int16_t keyCode; int16_t shift);
MOR_EVENT_ROW(KeyPress, int16_t keyAscii);
MOR_EVENT_ROW(KeyUp, int16_t keyCode; int16_t shift);
// Same fields as the other mouse rows, but a type of its own: the variant compares which
// alternative it holds before the fields, so a press never equals a release at the same point.
MOR_EVENT_ROW(MouseDown, int16_t button; int16_t shift; float x; float y);
MOR_EVENT_ROW(MouseMove, int16_t button; int16_t shift; float x; float y);
MOR_EVENT_ROW(MouseUp, int16_t button; int16_t shift; float x; float y);
MOR_EVENT_ROW(UpLoadDataBlk, int16_t cmdtype; std::vector<uint8_t> blkData);
MOR_EVENT_ROW(WaveletInfo, Variant waveletData; int16_t cameraNumber; std::string cameraTitle;
              std::string atmTextString; std::string timeStamp; int16_t videoStandard;
              int16_t flags; int32_t blockNumber; int16_t fieldNumber);
MOR_EVENT_ROW(RQDate, std::string strDate);
MOR_EVENT_ROW(RecordingStopped, int32_t numberOfRecordedImages);
MOR_EVENT_ROW(Recorded60DBlock, int32_t blockCount; int32_t total; EventTime begin; EventTime end);
MOR_EVENT_ROW(RecordingStopped60D, int32_t numberOfRecordedBlocks);
MOR_EVENT_ROW(RecordingError, int16_t number; std::string message);
MOR_EVENT_ROW(StatusInfo, std::string statusStr; Variant rawData);
#undef MOR_EVENT_ROW
} // namespace row

using EventRow =
    std::variant<row::MenuBlock, row::GenericStringDataCommand, row::GenericStringCommand,
                 row::GenericCommand, row::New2MBBlockLoaded, row::UserClickedControl,
                 row::DisplayMessage, row::DisplayLED, row::ChangedSize, row::Click, row::DblClick,
                 row::KeyDown, row::KeyPress, row::KeyUp, row::MouseDown, row::MouseMove,
                 row::MouseUp, row::UpLoadDataBlk, row::WaveletInfo, row::RQDate,
                 row::RecordingStopped, row::Recorded60DBlock, row::RecordingStopped60D,
                 row::RecordingError, row::StatusInfo>;

// The handlers are in EventRecorder.cpp: the rows' variant is costly to instantiate, and is
// instantiated there once rather than in every test source.
class EventRecorder : public VidmoraEvents {
public:
    // Public so that a test can compare it whole, or clear it between two steps.
    std::vector<EventRow> rows;

    // The rows of one event, in their order.
    template <class Row>
    std::vector<Row> Of() const {
        // Copies the matches and leaves rows as it is. With KeyDown, Click, KeyDown recorded,
        // Of<row::KeyDown>() returns two rows and Of<row::KeyUp>() an empty vector. A type that is
        // not an alternative of EventRow does not compile.
        std::vector<Row> found;
        for (const EventRow& r : rows) {
            // Null when the row holds another alternative, which is how the other events are
            // skipped.
            if (const Row* one = std::get_if<Row>(&r)) {
                found.push_back(*one);
            }
        }
        return found;
    }
    // The rows of these events only, in their order.
    template <class... Rows>
    std::vector<EventRow> Only() const {
        std::vector<EventRow> found;
        for (const EventRow& r : rows) {
            // True as soon as one of the listed types matches. A row holds a single alternative,
            // so it is added at most once, and the order of the template arguments has no
            // influence on the result. With no types given the fold is false and the result is
            // empty.
            if ((std::holds_alternative<Rows>(r) || ...)) {
                found.push_back(r);
            }
        }
        return found;
    }

    EventRecorder();
    ~EventRecorder() override;

    void MenuBlock(const Variant& data) override;
    void GenericStringDataCommand(int16_t command, const std::string& str, int32_t val1,
                                  int32_t val2, int32_t val3) override;
    // No container answers: the values go out as asked and come back unchanged.
    void AskStringDataCommand(int16_t command, const std::string& str, int32_t& val1, int32_t& val2,
                              int32_t& val3) override {
        // Logged as a plain GenericStringDataCommand row, so in rows an asked command looks the
        // same as a raised one, and Of<row::GenericStringDataCommand>() returns both.
        GenericStringDataCommand(command, str, val1, val2, val3);
    }
    void GenericStringCommand(int16_t command, const std::string& str) override;
    void GenericCommand(int16_t command) override;
    void New2MBBlockLoaded(int32_t value, int32_t min, int32_t max) override;
    void UserClickedControl(int16_t button, int16_t shift, float x, float y) override;
    void DisplayMessage(const std::string& message) override;
    void DisplayLED(bool state) override;
    void ChangedSize() override;
    void Click() override;
    void DblClick() override;
    void KeyDown(int16_t keyCode, int16_t shift) override;
    void KeyPress(int16_t keyAscii) override;
    void KeyUp(int16_t keyCode, int16_t shift) override;
    void MouseDown(int16_t button, int16_t shift, float x, float y) override;
    void MouseMove(int16_t button, int16_t shift, float x, float y) override;
    void MouseUp(int16_t button, int16_t shift, float x, float y) override;
    void UpLoadDataBlk(int16_t cmdtype, const std::vector<uint8_t>& blkData) override;
    void WaveletInfo(const Variant& waveletData, int16_t cameraNumber,
                     const std::string& cameraTitle, const std::string& atmTextString,
                     const std::string& timeStamp, int16_t videoStandard, int16_t flags,
                     int32_t blockNumber, int16_t fieldNumber) override;
    void RQDate(const std::string& strDate) override;
    void RecordingStopped(int32_t numberOfRecordedImages) override;
    void Recorded60DBlock(int32_t blockCount, int32_t total, const EventTime& begin,
                          const EventTime& end) override;
    void RecordingStopped60D(int32_t numberOfRecordedBlocks) override;
    void RecordingError(int16_t number, const std::string& message) override;
    void StatusInfo(const std::string& statusStr, const Variant& rawData) override;
};

} // namespace mor::readerctl::test
