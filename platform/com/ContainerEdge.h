#pragma once
// Where a control meets its container. A container's strings are UTF-8 (a Basic program's
// Unicode strings, a control host script, the console's windows after their own conversion);
// a control's are code page 1252, as everywhere inside the suite. ControlObject passes every
// call, result, by-reference write-back, error text and event through here, so each member and
// event is converted the same way and none converts on its own.
//
// Only text converts: a byte array is bytes and stays as it is, and so does every other type.
// A container's text holding a character 1252 cannot hold is refused before the control sees
// it, naming the character; it never reaches the control as "?" or as UTF-8.

#include "platform/com/Dispatch.h"

#include <functional>
#include <span>
#include <vector>

namespace mor::com {

// The control's view of one call from the container: its arguments in the control's text, and
// the control's copy of each variable the container passed by reference while the call runs.
class ContainerCall {
public:
    ContainerCall() = default;
    ContainerCall(const ContainerCall&) = delete;
    ContainerCall& operator=(const ContainerCall&) = delete;

    // The arguments in the control's text; a refusal is error 380 (a property's value) or 5
    // (a method's argument), its text naming the character.
    DispStatus TakeArguments(std::uint16_t kind, std::span<Variant> args);
    std::span<Variant> ControlArguments() { return m_inner; }
    // The control's changes to by-reference arguments, in the container's text, back to the
    // container's variables.
    DispStatus WriteBack(std::span<Variant> args);

private:
    std::vector<Variant> m_inner;
    // The control's copies of the container's by-reference variables.
    std::vector<Variant> m_held;
};

// Serves a container's call through `serve` (the control's member table) and converts what
// comes back: the result, the by-reference arguments, the error's text.
DispStatus InvokeFromContainer(
    std::uint16_t kind, std::span<Variant> args, Variant* result,
    const std::function<DispStatus(std::span<Variant> args, Variant* result)>& serve);

// Raises an event through `raise` with the control's values in the container's text; what the
// sinks wrote back comes back into `args` in the control's text. A sink's text that 1252
// cannot hold leaves the control's value as it was, with a warning naming the character.
void RaiseToContainer(std::span<Variant> args,
                      const std::function<void(std::span<Variant> args)>& raise);

// One value each way. Text in, refused with `refusal` (5 or 380) naming the character.
DispResult<Variant> ValueFromContainer(const Variant& value, long refusal);
Variant ValueToContainer(const Variant& value);
DispError ErrorToContainer(DispError error);

} // namespace mor::com
