// The members of the dispatch interface that search a unit or the open recording and go
// through the results.
#include "readerctl/control/Vidmora.h"

namespace mor::readerctl {

using com::DispResult;
using com::Variant;

namespace {

// "Subscript out of range", as the kit numbers it.
constexpr int32_t kErrSubscriptOutOfRange = 9;

} // namespace

DispResult<Variant> Vidmora::Call_Search_Get_Result(std::span<Variant> a) {
    // The number goes through a local and is written back after GetResult, so the container sees
    // it as that call left it, along with the line of text.
    int16_t number = a[0].iVal();
    std::string line = m_containerSearch->GetResult(number);
    a[0] = Variant::Integer(number);
    return Variant::String(std::move(line));
}

// The alarm, event and text starts differ just in the kind they pass. They return an empty value,
// so the container has to fetch the results separately, for instance by Search_Get_Result.
DispResult<Variant> Vidmora::Call_Start_Alarm_Search(std::span<Variant>) {
    m_containerSearch->Start(ContainerSearchKind::Alarm);
    return Variant();
}

DispResult<Variant> Vidmora::Call_Start_Event_Search(std::span<Variant>) {
    m_containerSearch->Start(ContainerSearchKind::Event);
    return Variant();
}

DispResult<Variant> Vidmora::Call_Start_Text_Search(std::span<Variant>) {
    m_containerSearch->Start(ContainerSearchKind::Text);
    return Variant();
}

DispResult<Variant> Vidmora::Call_Search_Begin_Time(std::span<Variant> a) {
    // The six numbers are passed on in the order the container gave them. When SetBeginTime
    // refuses them, the container gets an overflow error; the end time below is handled the same
    // way.
    if (!m_containerSearch->SetBeginTime(a[0].iVal(), a[1].iVal(), a[2].iVal(), a[3].iVal(),
                                         a[4].iVal(), a[5].iVal())) {
        return com::MakeDispError(com::kErrOverflow);
    }
    return Variant();
}

DispResult<Variant> Vidmora::Call_Search_End_Time(std::span<Variant> a) {
    if (!m_containerSearch->SetEndTime(a[0].iVal(), a[1].iVal(), a[2].iVal(), a[3].iVal(),
                                       a[4].iVal(), a[5].iVal())) {
        return com::MakeDispError(com::kErrOverflow);
    }
    return Variant();
}

DispResult<Variant> Vidmora::Call_Search_Go_To_Result_Number(std::span<Variant> a) {
    int32_t number = a[0].lVal();
    // A refused number raises error 9 and leaves the container's argument untouched, because the
    // write-back below is reached after a successful move and not otherwise.
    if (!m_containerSearch->GoToResultNumber(number)) {
        return com::MakeDispError(kErrSubscriptOutOfRange);
    }
    a[0] = Variant::Long(number);
    return Variant();
}

// Carries no arguments and continues on the state kept in m_containerSearch, the same object that
// the start and time members set up.
DispResult<Variant> Vidmora::Call_Search_For_More_Results(std::span<Variant>) {
    m_containerSearch->ForMoreResults();
    return Variant();
}

} // namespace mor::readerctl
