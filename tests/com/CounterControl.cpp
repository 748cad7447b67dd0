/*
 * Implements an automation control whose member table, built in the constructor, maps ids and
 * names to closures over the object's own fields. Puts that change a field store it and then
 * announce it through PropertyChanged; methods work on the argument span, which is also how
 * by-reference results leave. The lifecycle overrides log themselves in m_calls before doing their
 * work. The font stays null until InitProperties, ReadProperties or a put supplies one.
 */
#include "CounterControl.h"

namespace mor::com::test {

CounterControl::CounterControl() {
    SetInterface(
        {
            Property(
                kCount, "Count", VT_I2, [this] { return Variant::Integer(m_count); },
                [this](const Variant& v) {
                    // The declared VT_I2 is enforced before this closure runs, so iVal() needs no
                    // check: text "12" arrives as 12, while 70000 is refused as an overflow and
                    // leaves m_count alone.
                    m_count = v.iVal();
                    PropertyChanged("Count");
                    return DispStatus();
                }),
            Property(
                kLabel, "Label", VT_BSTR, [this] { return Variant::String(m_label); },
                [this](const Variant& v) {
                    m_label = v.bstrVal();
                    PropertyChanged("Label");
                    return DispStatus();
                }),
            Property(
                kFolder, "Folder", VT_BSTR, [] { return Variant::String("c:\\saves"); },
                [this](const Variant&) {
                    // Nothing is stored in either mode; only the error differs, 382 when running
                    // and 387 in design mode.
                    return DispStatus(MakeDispError(AmbientUserMode() ? kErrSetNotSupportedAtRunTime
                                                                      : kErrSetNotPermitted));
                }),
            Property(kVersion, "Version", VT_I4, [] { return Variant::Long(3); }),
            ObjectProperty(
                kFont, "Font", [this] { return Variant::Object(m_font); },
                [this](const Variant& v) {
                    std::shared_ptr<IFontDisp> font = FontOf(v);
                    // Tested before m_font is touched, so a refused value keeps the old font and
                    // sends no notice.
                    if (!font) {
                        return DispStatus(MakeDispError(kErrTypeMismatch));
                    }
                    m_font = font;
                    PropertyChanged("Font");
                    return DispStatus();
                }),
            Method(kSwap, "Swap", VT_EMPTY, {{"A", VT_I2}, {"B", VT_I2}},
                   [](std::span<Variant> args) -> DispResult<Variant> {
                       // The copy is needed because the next line overwrites args[0]. For
                       // by-reference arguments these writes reach the caller's variables.
                       Variant first = args[0];
                       args[0] = args[1];
                       args[1] = first;
                       return Variant();
                   }),
            Method(kAsk, "Ask", VT_I2, {{"Answer", VT_I2}},
                   [this](std::span<Variant> args) -> DispResult<Variant> {
                       return Variant::Integer(Ask(args[0].iVal()));
                   }),
            Method(kAdd, "Add", VT_I2, {{"A", VT_I2}, {"B", VT_I2, true}},
                   [](std::span<Variant> args) -> DispResult<Variant> {
                       // An omitted B arrives as Missing rather than as a number, so it must be
                       // tested before iVal(): Add(4) gives 4 + 1 = 5.
                       const int b = args[1].IsMissing() ? 1 : args[1].iVal();
                       return Variant::Integer(static_cast<std::int16_t>(args[0].iVal() + b));
                   }),
            // A byte array back to front.
            Method(kReverse, "Reverse", VT_VARIANT, {{"Data", VT_VARIANT}},
                   [](std::span<Variant> args) -> DispResult<Variant> {
                       const Variant& data = args[0].Deref();
                       // The argument is declared VT_VARIANT, so no conversion has narrowed its
                       // type and the method must check it.
                       if (data.ValueType() != VT_BYTES) {
                           return MakeDispError(kErrTypeMismatch);
                       }
                       return Variant::Bytes({data.bytes().rbegin(), data.bytes().rend()});
                   }),
        },
        {
            {kAsked, "Asked", {{"Answer", VT_I2}}},
            {kStarted, "Started", {{"UserMode", VT_BOOL}}},
        });
}

void CounterControl::Initialize() {
    const bool running = AmbientUserMode();
    m_calls.push_back(running ? "Initialize(run)" : "Initialize(design)");
    Variant mode = Variant::Boolean(running);
    RaiseEvent(kStarted, std::span<Variant>(&mode, 1));
}

void CounterControl::InitProperties() {
    m_calls.push_back("InitProperties");
    m_font = AmbientFont();
}

void CounterControl::ReadProperties(const PropertyBag& bag) {
    m_calls.push_back("ReadProperties");
    // These defaults must match those in WriteProperties: a value equal to its default is left out
    // of the bag, and only the default here brings it back.
    m_count = bag.ReadProperty("Count", Variant::Integer(0)).iVal();
    m_label = bag.ReadProperty("Label", Variant::String("none")).bstrVal();
    m_font = FontOf(bag.ReadProperty("Font", Variant::Object(AmbientFont())));
}

void CounterControl::WriteProperties(PropertyBag& bag) {
    m_calls.push_back("WriteProperties");
    bag.WriteProperty("Count", Variant::Integer(m_count), Variant::Integer(0));
    bag.WriteProperty("Label", Variant::String(m_label), Variant::String("none"));
    bag.WriteProperty("Font", Variant::Object(m_font), Variant::Object(AmbientFont()));
}

void CounterControl::Terminate() {
    m_calls.push_back("Terminate");
    ControlObject::Terminate();
}

std::int16_t CounterControl::Ask(std::int16_t answer) {
    Variant value = Variant::Integer(answer);
    RaiseEvent(kAsked, std::span<Variant>(&value, 1));
    // Read after RaiseEvent returns, so it holds the last sink's answer, or the original one when
    // no sink is connected.
    return value.iVal();
}

} // namespace mor::com::test
