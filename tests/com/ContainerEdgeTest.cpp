// A control's strings are code page 1252 and its container's UTF-8: every value that crosses
// between them (puts, arguments, by-reference write-backs, results, error texts, events and
// what sinks write into them) is converted where they meet, and byte arrays stay bytes.

#include "ComTestSupport.h"

#include "platform/com/ControlObject.h"
#include "platform/win/Warning.h"

#include <gtest/gtest.h>

namespace mor::com::test {
namespace {

enum TextId : DISPID { kText = 1, kEcho = 2, kTell = 3, kFail = 4, kKind = 5, kSend = 6 };
// Events are numbered apart from the members: kTold and kText are both 1, but they stand in
// separate lists.
enum TextEvent : DISPID { kTold = 1, kSent = 2 };

// Keeps what the container gave it as it arrived, and answers in its own 1252.
class TextControl : public ControlObject {
public:
    // Hands over the members first and the events second. The functions capture this, so they are
    // good only for the object that set them up.
    TextControl() {
        SetInterface(
            {
                Property(
                    kText, "Text", VT_BSTR, [this] { return Variant::String(m_text); },
                    [this](const Variant& v) {
                        // Stored just as it arrives, so a test that looks at m_text sees exactly
                        // which bytes the container's value was turned into.
                        m_text = v.bstrVal();
                        return DispStatus();
                    }),
                // Appends "\xE9" to its by-reference argument and returns it.
                Method(kEcho, "Echo", VT_BSTR, {{"Text", VT_BSTR}},
                       [this](std::span<Variant> args) -> DispResult<Variant> {
                           // Keeps the text first, then gives the longer one back twice, through
                           // the argument and as the result, so one call tries both ways out.
                           m_text = args[0].bstrVal();
                           (void)args[0].Assign(Variant::String(m_text + "\xE9"));
                           return Variant::String(m_text + "\xE9");
                       }),
                // Raises Told with its text; the sinks' answer becomes its text.
                Method(kTell, "Tell", VT_EMPTY, {},
                       [this](std::span<Variant>) -> DispResult<Variant> {
                           // The sinks write into this local value, and it has to be read again
                           // after RaiseEvent returns for their answer to count.
                           Variant arg = Variant::String(m_text);
                           RaiseEvent(kTold, std::span<Variant>(&arg, 1));
                           m_text = arg.bstrVal();
                           return Variant();
                       }),
                Method(kFail, "Fail", VT_EMPTY, {},
                       [](std::span<Variant>) -> DispResult<Variant> {
                           // Both the description and the source hold a 1252 byte, so each has to
                           // be converted on the way out.
                           return DispError{5, "No file \"caf\xE9.dat\"", "Caf\xE9"};
                       }),
                // The type of what arrived in a Variant argument, and the value itself.
                Method(kKind, "Kind", VT_VARIANT, {{"Value", VT_VARIANT}},
                       [](std::span<Variant> args) -> DispResult<Variant> { return args[0]; }),
                // Raises Sent with its bytes and a count; keeps both as the sinks left them.
                Method(kSend, "Send", VT_EMPTY, {},
                       [this](std::span<Variant>) -> DispResult<Variant> {
                           // The order and types follow the declaration of Sent below, bytes first
                           // and then the count, and both are read back by those types.
                           Variant args[] = {Variant::Bytes(m_bytes), Variant::Long(m_count)};
                           RaiseEvent(kSent, args);
                           m_bytes = args[0].bytes();
                           m_count = args[1].lVal();
                           return Variant();
                       }),
            },
            {{kTold, "Told", {{"Text", VT_BSTR}}},
             {kSent, "Sent", {{"Data", VarType(VT_ARRAY | VT_UI1)}, {"Count", VT_I4}}}});
    }
    // Public so that the tests can set and read the control's own bytes without passing the
    // conversion.
    std::string m_text = "none";
    std::vector<std::uint8_t> m_bytes;
    std::int32_t m_count = 0;
};

class ContainerEdgeTest : public ::testing::Test {
protected:
    // Each test gets a new control, so text and sinks do not carry over from one to the next.
    std::shared_ptr<TextControl> control = std::make_shared<TextControl>();
};

TEST_F(ContainerEdgeTest, PutsAndGetsCrossAsUtf8OutsideAnd1252Inside) {
    struct Case {
        const char* name;
        std::string container;
        std::string control;
    };
    // Some literals are split or end in \x65 because a hex escape takes in all the hex digits that
    // follow: "\xE9e" would be read as one number too large for a char. Bytes 81 and 9D have no
    // character in 1252 and cross as the code points of the same number.
    const Case cases[] = {
        {"Café", "Caf\u00E9", "Caf\xE9"},
        {"Renée", "Ren\u00E9e", "Ren\xE9\x65"},
        {"euro", "\u20AC5",
         "\x80"
         "5"},
        {"right quote", "\u2019", "\x92"},
        {"unassigned bytes 81 and 9D", "\u0081\u009D", "\x81\x9D"},
        {"ASCII", "VOID", "VOID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(control->PutProperty("Text", Variant::String(c.container)).ok());
        // Looks straight into the control. The get below alone would also pass if neither
        // direction converted anything.
        EXPECT_EQ(control->m_text, c.control);
        EXPECT_EQ(control->GetProperty("Text").value().bstrVal(), c.container);
    }
}

TEST_F(ContainerEdgeTest, ACharacterBeyond1252IsRefusedByNameAndNothingChanges) {
    // A known text, so that a refused put or call that still reached the control would show.
    control->m_text = "kept";
    DispStatus put = control->PutProperty("Text", Variant::String("\u03A9"));
    ASSERT_FALSE(put.ok());
    EXPECT_EQ(put.error().number, kErrInvalidPropertyValue);
    EXPECT_NE(put.error().description.find("\"\u03A9\" (U+03A9)"), std::string::npos)
        << put.error().description;

    // Echo overwrites m_text as its first step, so "kept" below proves that the argument was
    // refused before the method ran. The caller's variable is left alone too. A call reports
    // kErrInvalidCall where a put reports kErrInvalidPropertyValue.
    Variant byRef = Variant::String("A\u03A9");
    Variant args[] = {Variant::Ref(byRef)};
    DispResult<Variant> called = control->CallMethod("Echo", args);
    ASSERT_FALSE(called.ok());
    EXPECT_EQ(called.error().number, kErrInvalidCall);
    EXPECT_NE(called.error().description.find("U+03A9"), std::string::npos);
    EXPECT_EQ(byRef.bstrVal(), "A\u03A9");
    EXPECT_EQ(control->m_text, "kept");

    // Not UTF-8 at all (a container that handed over 1252 bytes) is refused too.
    EXPECT_EQ(control->PutProperty("Text", Variant::String("Caf\xE9")).error().number,
              kErrInvalidPropertyValue);
    // A lone \xE9 opens a three-byte UTF-8 sequence that never comes, so the value is refused
    // instead of being taken as 1252.
    EXPECT_EQ(control->m_text, "kept");
}

TEST_F(ContainerEdgeTest, ByReferenceWriteBacksResultsAndErrorTextsComeBackAsUtf8) {
    Variant byRef = Variant::String("Ren\u00E9e");
    Variant args[] = {Variant::Ref(byRef)};
    DispResult<Variant> called = control->CallMethod("Echo", args);
    ASSERT_TRUE(called.ok()) << called.error().description;
    // One byte for the accented letter inside, two outside: the text is 5 bytes in the control and
    // 6 in the container.
    EXPECT_EQ(control->m_text, "Ren\xE9\x65");
    EXPECT_EQ(byRef.bstrVal(), "Ren\u00E9e\u00E9");
    EXPECT_EQ(called.value().bstrVal(), "Ren\u00E9e\u00E9");

    DispResult<Variant> failed = control->CallMethod("Fail", {});
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().description, "No file \"caf\u00E9.dat\"");
    EXPECT_EQ(failed.error().source, "Caf\u00E9");
}

TEST_F(ContainerEdgeTest, ByteArraysAndOtherTypesPassAsTheyAre) {
    // These bytes are not valid UTF-8, so treating them as text would change or refuse them. 233
    // is 0xE9 as a number and must stay one.
    const Variant values[] = {Variant::Bytes({0xE9, 0x81, 0xC3}), Variant::Integer(233),
                              Variant::Boolean(true)};
    for (const Variant& value : values) {
        SCOPED_TRACE(value.Describe());
        Variant args[] = {value};
        DispResult<Variant> back = control->CallMethod("Kind", args);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(back.value(), value);
    }
    // Text inside a Variant argument is text.
    Variant args[] = {Variant::String("\u20AC")};
    EXPECT_EQ(control->CallMethod("Kind", args).value().bstrVal(), "\u20AC");
}

TEST_F(ContainerEdgeTest, EventsCarryUtf8AndTheSinksAnswerComesBackAs1252) {
    struct Case {
        const char* name;
        std::string answer; // what the sink writes, UTF-8
        std::string kept;   // the control's text after the event
        bool warned;
    };
    // In the second row the answer has no form in 1252, so the text from before the event stays
    // and one warning is given.
    const Case cases[] = {
        {"an answer 1252 holds", "\u20AC5 \u2019",
         "\x80"
         "5 \x92",
         false},
        {"an answer beyond 1252 leaves the control's text", "\u03A9", "Caf\xE9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        std::vector<std::string> warnings;
        // Collects the warnings of this round only; the handler goes out of use when the round
        // ends.
        win::ScopedWarningHandler collect(
            [&](std::string_view text) { warnings.push_back(std::string(text)); });
        std::string seen;
        const std::uint32_t cookie =
            control->Advise(std::make_shared<RecordingSink>("s", &log, [&](const EventCall& call) {
                seen = call.args[0].bstrVal();
                (void)call.args[0].Assign(Variant::String(c.answer));
            }));
        // Set in each round, because the answer of the round before has replaced it.
        control->m_text = "Caf\xE9";
        ASSERT_TRUE(control->CallMethod("Tell", {}).ok());
        EXPECT_EQ(seen, "Caf\u00E9");
        EXPECT_EQ(control->m_text, c.kept);
        EXPECT_EQ(warnings.size(), c.warned ? 1u : 0u);
        if (c.warned && !warnings.empty()) {
            EXPECT_NE(warnings[0].find("U+03A9"), std::string::npos) << warnings[0];
        }
        // The control outlives the round, but log, seen and c do not. A sink left connected would
        // write through dead references at the next Tell.
        control->Unadvise(cookie);
    }
}

TEST_F(ContainerEdgeTest, AnEventsBytesReachTheSinkAndComeBackWithWhatItWrote) {
    std::vector<std::string> log;
    std::vector<std::uint8_t> seen;
    // This sink may stay connected, since no event is raised after its locals are gone. It reads
    // the bytes and answers through the count.
    control->Advise(std::make_shared<RecordingSink>("s", &log, [&](const EventCall& call) {
        seen = call.args[0].bytes();
        (void)call.args[1].Assign(Variant::Long(std::int32_t(seen.size())));
    }));
    // The zero in the middle shows that the bytes travel by length and do not end at the first 0.
    control->m_bytes = {0xE9, 0x81, 0x00, 0xC3};
    ASSERT_TRUE(control->CallMethod("Send", {}).ok());
    const std::vector<std::uint8_t> sent{0xE9, 0x81, 0x00, 0xC3};
    EXPECT_EQ(seen, sent);
    EXPECT_EQ(control->m_bytes, sent);
    // The control started with 0, so 4 can only be the size the sink wrote back.
    EXPECT_EQ(control->m_count, 4);
}

} // namespace
} // namespace mor::com::test
