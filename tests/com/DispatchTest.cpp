/*
 * Tests the automation layer by driving a CounterControl through its IControl interface. The
 * fixture registers a factory, creates the control by its program id and revokes the class
 * afterwards, so each test starts with a fresh control and also passes through the registry. Calls
 * then go by name or id, and their results, error numbers and side effects are compared. Event and
 * notification sinks write to a log local to the test, which makes both the content and the order
 * of callbacks checkable.
 */
#include "ComTestSupport.h"
#include "CounterControl.h"

#include "platform/com/ClassRegistry.h"

#include <gtest/gtest.h>

namespace mor::com::test {
namespace {

using Log = std::vector<std::string>;

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClassRegistry::Instance().RegisterClassObject(
            CLSID_Counter, kCounterProgId,
            MakeClassFactory([] { return std::make_shared<CounterControl>(); }));
        Result<std::shared_ptr<IUnknown>> object =
            ClassRegistry::Instance().CreateInstance(kCounterProgId);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use
        // m_control without checking it.
        ASSERT_TRUE(object.ok()) << object.error().message;
        m_control = QueryInterface<IControl>(object.value());
        ASSERT_NE(m_control, nullptr);
    }
    // The registry is shared by the whole process, so the class must not stay registered for the
    // next test. The control itself lives on until the fixture is destroyed.
    void TearDown() override { ClassRegistry::Instance().RevokeClassObject(CLSID_Counter); }

    std::shared_ptr<IControl> m_control;
};

TEST_F(DispatchTest, MembersAreFoundByNameWithCaseIgnoredAndCalledById) {
    EXPECT_EQ(m_control->GetIDOfName("count").value(), kCount);
    EXPECT_EQ(m_control->GetIDOfName("COUNT").value(), kCount);
    // Text is put into an Integer property: the value is converted to the declared type on the way
    // in, and the get then returns 12 as an Integer.
    ASSERT_TRUE(m_control->PutProperty("Count", Variant::String("12")).ok());
    EXPECT_EQ(m_control->GetProperty(kCount).value(), Variant::Integer(12));
    // A get asked as method-or-get, as Basic asks.
    Variant result;
    ASSERT_TRUE(
        m_control->Invoke(kVersion, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &result).ok());
    EXPECT_EQ(result, Variant::Long(3));
}

// One refused call: what is sent to Invoke and the error number it must give. The name only labels
// a failure.
struct CallError {
    const char* name;
    DISPID id;
    std::uint16_t kind;
    std::vector<Variant> args;
    long error;
};

TEST_F(DispatchTest, BadCallsGiveTheErrorBasicRaises) {
    // Swap takes two required arguments, so three are a wrong count (too many) while one is a
    // missing required argument; the two cases have different numbers. Count is an Integer with a
    // top of 32767, so 70000 overflows, whereas "x" is no number at all and mismatches. A put on a
    // method gives the same error as an unknown id.
    std::vector<CallError> cases = {
        {"unknown id", 0x12345, DISPATCH_METHOD, {}, kErrNoSuchMember},
        {"put of a read-only property",
         kVersion,
         DISPATCH_PROPERTYPUT,
         {Variant::Long(1)},
         kErrSetNotSupportedReadOnly},
        {"value too big for the property",
         kCount,
         DISPATCH_PROPERTYPUT,
         {Variant::Long(70000)},
         kErrOverflow},
        {"value of no number",
         kCount,
         DISPATCH_PROPERTYPUT,
         {Variant::String("x")},
         kErrTypeMismatch},
        {"put without a value", kCount, DISPATCH_PROPERTYPUT, {}, kErrWrongArgumentCount},
        {"too many arguments",
         kSwap,
         DISPATCH_METHOD,
         {Variant::Integer(1), Variant::Integer(2), Variant::Integer(3)},
         kErrWrongArgumentCount},
        {"required argument missing",
         kSwap,
         DISPATCH_METHOD,
         {Variant::Integer(1)},
         kErrArgumentNotOptional},
        {"a property put on a method",
         kSwap,
         DISPATCH_PROPERTYPUT,
         {Variant::Integer(1)},
         kErrNoSuchMember},
    };
    for (CallError& c : cases) {
        SCOPED_TRACE(c.name);
        DispStatus status = m_control->Invoke(c.id, c.kind, c.args, nullptr);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().number, c.error);
        // The text must be the standard one for the number, not merely present.
        EXPECT_EQ(status.error().description, StandardErrorText(c.error));
    }
    EXPECT_EQ(m_control->GetIDOfName("NoSuchThing").error().number, kErrNoSuchMember);
}

TEST_F(DispatchTest, AnOptionalArgumentMayBeLeftOut) {
    // A short argument list and an explicit Missing must reach the method alike: both make B its
    // default of 1, so 4 becomes 5.
    std::vector<Variant> one = {Variant::Integer(4)};
    EXPECT_EQ(m_control->CallMethod(kAdd, one).value(), Variant::Integer(5));
    std::vector<Variant> missing = {Variant::Integer(4), Variant::Missing()};
    EXPECT_EQ(m_control->CallMethod(kAdd, missing).value(), Variant::Integer(5));
}

TEST_F(DispatchTest, ACalleesChangeToAByReferenceArgumentReachesTheCaller) {
    // The caller's variables are a Long and text: the callee sees Integers and its changes come
    // back in the caller's own types.
    Variant a = Variant::Long(1);
    Variant b = Variant::String("2");
    // Each reference carries the type its variable was declared with. Swap works on the Integers 1
    // and 2, and what it writes is converted again on the way back: a becomes Long 2, b becomes
    // "1".
    std::vector<Variant> args = {Variant::Ref(a, VT_I4), Variant::Ref(b, VT_BSTR)};
    ASSERT_TRUE(m_control->CallMethod(kSwap, args).ok());
    EXPECT_EQ(a, Variant::Long(2));
    EXPECT_EQ(b, Variant::String("1"));
    // By value, the caller's variable stays.
    Variant c = Variant::Integer(7);
    std::vector<Variant> byValue = {c, Variant::Integer(8)};
    ASSERT_TRUE(m_control->CallMethod(kSwap, byValue).ok());
    EXPECT_EQ(c, Variant::Integer(7));
}

TEST_F(DispatchTest, TwoSinksGetAnEventInOrderBeforeTheRaiserGoesOn) {
    Log log;
    // Each sink sees what the one before left and adds to the answer by reference.
    auto addTen = [](const EventCall& call) {
        // Assign writes through the reference into the raiser's variable. The assertion returns
        // only from this lambda, so a failure here does not end the test.
        ASSERT_TRUE(call.args[0].Assign(Variant::Integer(call.args[0].iVal() + 10)).ok());
    };
    m_control->Advise(std::make_shared<RecordingSink>("first", &log, addTen));
    m_control->Advise(std::make_shared<RecordingSink>("second", &log, addTen));
    std::vector<Variant> args = {Variant::Integer(1)};
    DispResult<Variant> answer = m_control->CallMethod(kAsk, args);
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.value(), Variant::Integer(21));
    // The sink logs before it runs its action, so the first shows 1 although it adds 10. The
    // second then starts from 11 and leaves 21.
    EXPECT_EQ(log, (Log{"first:Asked 1", "second:Asked 11"}));
}

TEST_F(DispatchTest, ASinkThatDisconnectsAnotherDuringAnEventIsRespected) {
    Log log;
    // Captured by reference because the first sink is connected before the second has a cookie; by
    // the time an event is raised the variable holds the real one.
    std::uint32_t secondCookie = 0;
    m_control->Advise(std::make_shared<RecordingSink>(
        "first", &log, [&](const EventCall&) { m_control->Unadvise(secondCookie); }));
    secondCookie = m_control->Advise(std::make_shared<RecordingSink>("second", &log));
    std::vector<Variant> args = {Variant::Integer(1)};
    ASSERT_TRUE(m_control->CallMethod(kAsk, args).ok());
    // The second round makes the first sink disconnect a cookie that is already gone, which must
    // not make the call fail.
    ASSERT_TRUE(m_control->CallMethod(kAsk, args).ok());
    // The second sink was still connected when the first event began, yet it hears nothing: a
    // disconnection counts at once, not from the next event on.
    EXPECT_EQ(log, (Log{"first:Asked 1", "first:Asked 1"}));
}

TEST_F(DispatchTest, PutsOfPersistedPropertiesNotifyTheContainer) {
    Log log;
    m_control->AdvisePropertyNotify(std::make_shared<RecordingNotifySink>(&log));
    ASSERT_TRUE(m_control->PutProperty("Count", Variant::Integer(3)).ok());
    ASSERT_TRUE(m_control->PutProperty("Label", Variant::String("x")).ok());
    // 99999 does not fit an Integer, so the put fails before the setter runs and adds no third
    // entry to the log.
    EXPECT_FALSE(m_control->PutProperty("Count", Variant::Long(99999)).ok());
    EXPECT_EQ(log, (Log{"changed:Count", "changed:Label"}));
}

TEST_F(DispatchTest, AReadOnlyPutFailsBy387InDesignModeAnd382Running) {
    for (bool running : {false, true}) {
        SCOPED_TRACE(running ? "running" : "design");
        AmbientSite site(AmbientProperties{.userMode = running});
        m_control->SetClientSite(&site);
        DispStatus status = m_control->PutProperty("Folder", Variant::String("d:\\x"));
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().number, running ? 382 : 387);
        EXPECT_EQ(status.error().description,
                  running ? "'Set' not supported at run time" : "'Set' not permitted");
        EXPECT_EQ(m_control->GetProperty("Folder").value(), Variant::String("c:\\saves"));
        // The control was given the address of a site that lives for one pass of the loop, so it
        // is detached before that site is destroyed.
        m_control->SetClientSite(nullptr);
    }
}

TEST_F(DispatchTest, AFontIsAssignedByReferenceAndReadByParts) {
    std::shared_ptr<IFontDisp> font = CreateStdFont({.name = "Arial", .size = 10});
    ASSERT_TRUE(m_control->PutPropertyRef(kFont, Variant::Object(font)).ok());
    std::shared_ptr<IDispatch> got = m_control->GetProperty(kFont).value().pdispVal();
    // The same object: a change through it is the control's font.
    ASSERT_TRUE(got->PutProperty("Bold", Variant::Boolean(true)).ok());
    EXPECT_TRUE(font->Desc().bold);
    // Setting Bold also moves the weight to 700; the two describe the same thing and must agree.
    EXPECT_EQ(font->Desc().weight, 700);
    EXPECT_EQ(got->GetProperty("name").value(), Variant::String("Arial"));
    EXPECT_EQ(m_control->PutPropertyRef(kFont, Variant::Long(1)).error().number, kErrTypeMismatch);
}

TEST_F(DispatchTest, AfterTerminateTheControlReachesNoSink) {
    Log log;
    m_control->Advise(std::make_shared<RecordingSink>("sink", &log));
    AmbientSite site;
    m_control->SetClientSite(&site);
    m_control->Terminate();
    std::vector<Variant> args = {Variant::Integer(1)};
    // Terminate silences the events but does not disable the members: the call still succeeds, and
    // only the sink hears nothing.
    ASSERT_TRUE(m_control->CallMethod(kAsk, args).ok());
    EXPECT_TRUE(log.empty());
}

} // namespace
} // namespace mor::com::test
