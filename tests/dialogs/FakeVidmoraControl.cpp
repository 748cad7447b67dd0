/*
 * Serves a scripted control to the console and keeps a log of what the console does with it.
 * Register installs a factory, and each control it makes builds its table of methods, properties
 * and events in the constructor. Calls from the console run through that table into Note, which
 * logs them, runs the test's hook and decides whether they fail. Events go the other way, from the
 * Raise methods to whoever listens.
 */
#include "FakeVidmoraControl.h"

#include "console/dialogs/recorders/C_Vidmora.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"

using namespace mor::com;

namespace {

// Holding the newest control weakly leaves its lifetime to the console, so a test can also see
// that it was released.
std::weak_ptr<FakeVidmoraControl>& LastMade() {
    static std::weak_ptr<FakeVidmoraControl> last;
    return last;
}

CLSID VidmoraClass() {
    return ParseGuid(C_Vidmora::kClassId).value();
}

// Arguments passed by reference are resolved before the conversion to text. The values 3 and 14
// give "3, 14", and an empty list gives an empty string, so a call without arguments is logged as
// "Play()".
std::string Joined(std::span<Variant> args) {
    std::string text;
    for (std::size_t i = 0; i < args.size(); ++i) {
        text += (i ? ", " : "") + args[i].Deref().ChangeType(VT_BSTR).value().bstrVal();
    }
    return text;
}

} // namespace

FakeVidmoraControl::FakeVidmoraControl() {
    // The handler keeps the name as a bare pointer, so it must be given a string that outlives the
    // control, such as the literals below.
    const auto method = [this](DISPID id, const char* name, VarType result,
                               std::vector<ParamInfo> params = {}) {
        return Method(id, name, result, std::move(params),
                      [this, name, result](std::span<Variant> args) -> DispResult<Variant> {
                          if (DispStatus s = Note(name, Joined(args)); !s) {
                              return s.error();
                          }
                          // A method declared to return a short answers 0; the others answer an
                          // empty value.
                          return result == VT_I2 ? Variant::Integer(0) : Variant();
                      });
    };
    // Only writes are logged, in the same form as calls, as in "PlayCamera(7)". A read answers an
    // empty value and leaves no trace.
    const auto put = [this](DISPID id, const char* name, VarType type) {
        return Property(
            id, name, type, [] { return Variant(); },
            [this, name](const Variant& v) {
                return Note(name, v.Deref().ChangeType(VT_BSTR).value().bstrVal());
            });
    };
    SetInterface(
        {
            method(0x60030086, "Pause", VT_I2),
            put(0x6803000D, "PlayCamera", VT_I2),
            Method(0x600300AC, "Connect", VT_I2, {{"Host", VT_BSTR}, {"RemotePort", VT_I4}},
                   [this](std::span<Variant> args) -> DispResult<Variant> {
                       // A Connect told to fail ends here, before the connecting hook runs.
                       if (DispStatus s = Note("Connect", Joined(args)); !s) {
                           return s.error();
                       }
                       if (m_whileConnecting) {
                           m_whileConnecting();
                       }
                       // The result is read after the hook, so the hook can still change what this
                       // call answers.
                       return Variant::Integer(m_connectResult);
                   }),
            put(0x68030008, "Multi_Screen_Mode", VT_I2),
            put(0x68030007, "Full_Screen_Mode", VT_I2),
            method(0x600300B4, "Play", VT_EMPTY),
            method(0x600300B5, "Reverse_Play", VT_EMPTY),
            method(0x600300B6, "Fast_Forward", VT_EMPTY),
            method(0x600300B7, "Rewind", VT_EMPTY),
            method(0x600300B8, "Disconnect", VT_EMPTY),
            method(0x600300B9, "Field_Advance", VT_EMPTY),
            method(0x600300BA, "Field_Reverse", VT_EMPTY),
            method(0x600300BB, "Stop_Play", VT_EMPTY),
            method(0x600300C4, "Enter_Live_Look_In_Mode", VT_EMPTY),
            method(0x600300C5, "Enter_Playback_Mode", VT_EMPTY),
            method(0x600300C6, "Print_Image", VT_EMPTY),
            put(0x68030001, "WaveletInfoEnable", VT_BOOL),
            method(0x600300E1, "Go_To_Time_Date", VT_EMPTY,
                   {{"Hours", VT_I2},
                    {"Minutes", VT_I2},
                    {"Seconds", VT_I2},
                    {"Day", VT_I2},
                    {"Month", VT_I2},
                    {"Year", VT_I2}}),
        },
        {{4, "GenericCommand", {{"Command", VT_I2}}},
         {7, "DisplayMessage", {{"Message", VT_BSTR}}}});
}

// The event name has to match the one listed in the constructor's event table, and the single
// argument fits the short declared there.
void FakeVidmoraControl::RaiseGenericCommand(short command) {
    Variant args[] = {Variant::Integer(command)};
    RaiseEvent("GenericCommand", args);
}

void FakeVidmoraControl::RaiseDisplayMessage(const std::string& text) {
    Variant args[] = {Variant::String(text)};
    RaiseEvent("DisplayMessage", args);
}

// The order matters. The call is logged first, so a failing one appears in the log too, and the
// failure set is read last, so the hook can make this very call fail or succeed.
DispStatus FakeVidmoraControl::Note(const std::string& member, const std::string& args) {
    m_calls.push_back(member + "(" + args + ")");
    if (m_whileCalled) {
        m_whileCalled(member);
    }
    if (m_failing.count(member)) {
        return MakeDispError(kErrInvalidCall);
    }
    return {};
}

// The rectangle holds corners, not a width and height. A second call replaces the window held from
// the first.
bool FakeVidmoraControl::CreateControlWindow(CWnd* site, const mor::com::ControlRect& rect) {
    m_window = std::make_unique<CWnd>();
    return m_window->Create(nullptr, "", WS_CHILD | WS_VISIBLE,
                            CRect(rect.left, rect.top, rect.right, rect.bottom), site, 1);
}

void FakeVidmoraControl::Register() {
    ClassRegistry::Instance().RegisterClassObject(
        VidmoraClass(), "Trevicon.Vidmora", MakeClassFactory([] {
            auto made = std::make_shared<FakeVidmoraControl>();
            // Only a weak reference stays behind; the returned pointer is the one that keeps the
            // control alive.
            LastMade() = made;
            return made;
        }));
}

void FakeVidmoraControl::Revoke() {
    ClassRegistry::Instance().RevokeClassObject(VidmoraClass());
}

// Gives null when no control was made yet or the last one is gone. Holding the result keeps the
// control alive.
std::shared_ptr<FakeVidmoraControl> FakeVidmoraControl::Last() {
    return LastMade().lock();
}
