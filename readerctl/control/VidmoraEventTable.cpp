/*
 * Describes the control's events as data and turns a raised event back into a typed method call.
 * VidmoraEventTable holds one row for each id from 1 to 25, in sequence, and DeliverVidmoraEvent
 * relies on that sequence to find the row of an id at index id - 1. It checks the argument count
 * against the row, wraps the arguments in EventArgs and calls the matching VidmoraEvents method.
 * Table and switch must change together: a parameter added, moved or retyped in a row needs the
 * same change in its case.
 */
#include "readerctl/control/VidmoraEventTable.h"

#include <type_traits>

namespace mor::readerctl {

using com::Variant;
using com::VT_BOOL;
using com::VT_BSTR;
using com::VT_BYTES;
using com::VT_I2;
using com::VT_I4;
using com::VT_R4;
using com::VT_VARIANT;

std::vector<com::EventInfo> VidmoraEventTable() {
    // The rows must stay in id order without gaps. If row 7 were removed, id 8 would be checked
    // against the parameters of event 9. An empty parameter list, as for ChangedSize, means that
    // the event is accepted only without arguments.
    return {
        {1, "MenuBlock", {{"Data", VT_VARIANT}}},
        {2,
         "GenericStringDataCommand",
         {{"Command", VT_I2}, {"str", VT_BSTR}, {"val1", VT_I4}, {"val2", VT_I4}, {"val3", VT_I4}}},
        {3, "GenericStringCommand", {{"Command", VT_I2}, {"str", VT_BSTR}}},
        {4, "GenericCommand", {{"Command", VT_I2}}},
        {5, "New2MBBlockLoaded", {{"Value", VT_I4}, {"min", VT_I4}, {"max", VT_I4}}},
        {6,
         "UserClickedControl",
         {{"Button", VT_I2}, {"Shift", VT_I2}, {"x", VT_R4}, {"y", VT_R4}}},
        {7, "DisplayMessage", {{"Message", VT_BSTR}}},
        {8, "DisplayLED", {{"State", VT_BOOL}}},
        {9, "ChangedSize", {}},
        {10, "Click", {}},
        {11, "DblClick", {}},
        {12, "KeyDown", {{"KeyCode", VT_I2}, {"Shift", VT_I2}}},
        {13, "KeyPress", {{"KeyAscii", VT_I2}}},
        {14, "KeyUp", {{"KeyCode", VT_I2}, {"Shift", VT_I2}}},
        {15, "MouseDown", {{"Button", VT_I2}, {"Shift", VT_I2}, {"x", VT_R4}, {"y", VT_R4}}},
        {16, "MouseMove", {{"Button", VT_I2}, {"Shift", VT_I2}, {"x", VT_R4}, {"y", VT_R4}}},
        {17, "MouseUp", {{"Button", VT_I2}, {"Shift", VT_I2}, {"x", VT_R4}, {"y", VT_R4}}},
        {18, "UpLoadDataBlk", {{"cmdtype", VT_I2}, {"BlkData", VT_BYTES}}},
        {19,
         "WaveletInfo",
         {{"WaveletData", VT_VARIANT},
          {"CameraNumber", VT_I2},
          {"CameraTitle", VT_BSTR},
          {"ATMTextString", VT_BSTR},
          {"TimeStamp", VT_BSTR},
          {"VideoStandard", VT_I2},
          {"Flags", VT_I2},
          {"BlockNumber", VT_I4},
          {"FieldNumber", VT_I2}}},
        {20, "RQDate", {{"strDate", VT_BSTR}}},
        {21, "RecordingStopped", {{"NumberOfRecordedImages", VT_I4}}},
        {22,
         "Recorded60DBlock",
         {{"BlockCount", VT_I4},
          {"Total", VT_I4},
          {"BeginHours", VT_I2},
          {"BeginMinutes", VT_I2},
          {"BeginSeconds", VT_I2},
          {"BeginDay", VT_I2},
          {"BeginMonth", VT_I2},
          {"BeginYear", VT_I2},
          {"EndHours", VT_I2},
          {"EndMinutes", VT_I2},
          {"EndSeconds", VT_I2},
          {"EndDay", VT_I2},
          {"EndMonth", VT_I2},
          {"EndYear", VT_I2}}},
        {23, "RecordingStopped60D", {{"NumberOfRecordedBlocks", VT_I4}}},
        {24, "RecordingError", {{"Number", VT_I2}, {"Message", VT_BSTR}}},
        {25, "StatusInfo", {{"StatusStr", VT_BSTR}, {"RawData", VT_VARIANT}}},
    };
}

namespace {

// type_identity_t keeps the fallback out of type deduction, so T comes from the result alone and
// 0, "" or {} converts to it. Without it, a string result with the fallback "" would deduce two
// different types and not compile.
template <class T>
T Or(const com::DispResult<T>& result, std::type_identity_t<T> fallback) {
    return result.ok() ? result.value() : fallback;
}

// The arguments of one raised event, read by position in their declared types.
class EventArgs {
public:
    // Keeps only a view, so the event's arguments must outlive this object.
    explicit EventArgs(std::span<Variant> args) : m_args(args) {}
    bool Has(size_t count) const { return m_args.size() == count; }
    // The getters do not check the index; the count test in DeliverVidmoraEvent has to come first.
    // An argument that does not convert reads as zero, false or empty instead of stopping the
    // event.
    int16_t I2(size_t i) const { return Or(m_args[i].Deref().ToInteger(), 0); }
    int32_t I4(size_t i) const { return Or(m_args[i].Deref().ToLong(), 0); }
    float R4(size_t i) const { return Or(m_args[i].Deref().ToSingle(), 0); }
    bool Bool(size_t i) const { return Or(m_args[i].Deref().ToBoolean(), false); }
    std::string Str(size_t i) const { return Or(m_args[i].Deref().ToString(), ""); }
    std::vector<uint8_t> Bytes(size_t i) const { return Or(m_args[i].Deref().ToBytes(), {}); }
    // Returns a reference without conversion or fallback, so the receiver has to look at the type
    // itself.
    const Variant& Any(size_t i) const { return m_args[i].Deref(); }
    // Reads six neighbouring arguments, in the row's order of hours, minutes, seconds, day, month,
    // year.
    EventTime Time(size_t from) const {
        return {I2(from), I2(from + 1), I2(from + 2), I2(from + 3), I2(from + 4), I2(from + 5)};
    }

private:
    std::span<Variant> m_args;
};

} // namespace

bool DeliverVidmoraEvent(const com::EventCall& call, VidmoraEvents& to) {
    static const std::vector<com::EventInfo> table = VidmoraEventTable();
    // The tests run left to right: ids below 1 are gone before the cast and the subtraction, and
    // ids past the end before the table is indexed. Id 22, for example, looks at table[21] and
    // needs 14 arguments.
    if (call.id < 1 || size_t(call.id) > table.size() ||
        call.args.size() != table[size_t(call.id) - 1].params.size()) {
        return false;
    }
    const EventArgs a(call.args);
    switch (call.id) {
    case 1:
        to.MenuBlock(a.Any(0));
        break;
    case 2:
        to.GenericStringDataCommand(a.I2(0), a.Str(1), a.I4(2), a.I4(3), a.I4(4));
        break;
    case 3:
        to.GenericStringCommand(a.I2(0), a.Str(1));
        break;
    case 4:
        to.GenericCommand(a.I2(0));
        break;
    case 5:
        to.New2MBBlockLoaded(a.I4(0), a.I4(1), a.I4(2));
        break;
    case 6:
        to.UserClickedControl(a.I2(0), a.I2(1), a.R4(2), a.R4(3));
        break;
    case 7:
        to.DisplayMessage(a.Str(0));
        break;
    case 8:
        to.DisplayLED(a.Bool(0));
        break;
    case 9:
        to.ChangedSize();
        break;
    case 10:
        to.Click();
        break;
    case 11:
        to.DblClick();
        break;
    case 12:
        to.KeyDown(a.I2(0), a.I2(1));
        break;
    case 13:
        to.KeyPress(a.I2(0));
        break;
    case 14:
        to.KeyUp(a.I2(0), a.I2(1));
        break;
    case 15:
        to.MouseDown(a.I2(0), a.I2(1), a.R4(2), a.R4(3));
        break;
    case 16:
        to.MouseMove(a.I2(0), a.I2(1), a.R4(2), a.R4(3));
        break;
    case 17:
        to.MouseUp(a.I2(0), a.I2(1), a.R4(2), a.R4(3));
        break;
    case 18:
        to.UpLoadDataBlk(a.I2(0), a.Bytes(1));
        break;
    case 19:
        to.WaveletInfo(a.Any(0), a.I2(1), a.Str(2), a.Str(3), a.Str(4), a.I2(5), a.I2(6), a.I4(7),
                       a.I2(8));
        break;
    case 20:
        to.RQDate(a.Str(0));
        break;
    case 21:
        to.RecordingStopped(a.I4(0));
        break;
    case 22:
        // The begin time takes arguments 2 to 7 and the end time 8 to 13, after the two counts.
        to.Recorded60DBlock(a.I4(0), a.I4(1), a.Time(2), a.Time(8));
        break;
    case 23:
        to.RecordingStopped60D(a.I4(0));
        break;
    case 24:
        to.RecordingError(a.I2(0), a.Str(1));
        break;
    case 25:
        to.StatusInfo(a.Str(0), a.Any(1));
        break;
    default:
        // Reached only if the table gains a row that has no case here.
        return false;
    }
    // True means that the method was called, even if some arguments were replaced by their
    // fallbacks.
    return true;
}

} // namespace mor::readerctl
