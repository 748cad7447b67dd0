/*
 * Checks how a class identifier or a ProgID becomes a live object, and how it fails. A class is
 * found either through a factory registered in this process or through an entry in the registry
 * store that names a library. The ClassRegistry instance is shared by the tests, so a factory
 * registered here has to be revoked again, while the store belongs to the fixture's temporary
 * folder. Failures come back as error results whose text is checked.
 */
#include "ComTestFolder.h"
#include "CounterControl.h"

#include "platform/com/ClassRegistry.h"

#include <gtest/gtest.h>

namespace mor::com::test {
namespace {

constexpr CLSID kUnknownClass{0x11111111, 0x2222, 0x3333, {4, 4, 5, 5, 5, 5, 5, 5}};

class ClassRegistryTest : public ComTestFolder {};

TEST(GuidTest, TextReadsBackInEitherCaseAndBadTextIsRefused) {
    Result<Guid> guid = ParseGuid("{6c2adae4-205d-4c79-a9ec-7a0b02f042a7}");
    ASSERT_TRUE(guid.ok());
    EXPECT_EQ(GuidToString(guid.value()), "{6C2ADAE4-205D-4C79-A9EC-7A0B02F042A7}");
    // The braces may be left out; the result is the same identifier.
    EXPECT_EQ(ParseGuid("6C2ADAE4-205D-4C79-A9EC-7A0B02F042A7").value(), guid.value());
    for (const char* bad :
         {"", "{}", "{6C2ADAE4-205D-4C79-A9EC-7A0B02F042A}",
          "{6C2ADAE4-205D-4C79-A9EC-7A0B02F042A7X}", "{6C2ADAE4+205D-4C79-A9EC-7A0B02F042A7}",
          "{6C2ADAE4-205D-4C79-A9EC-7A0B02F042G7}"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseGuid(bad).ok());
    }
}

TEST_F(ClassRegistryTest, AClassRegisteredInProcessIsMadeByIdentifierAndByProgId) {
    ClassRegistry& registry = ClassRegistry::Instance();
    // The factory makes a new CounterControl at each call, so the objects created below are
    // separate ones.
    registry.RegisterClassObject(CLSID_Counter, kCounterProgId, MakeClassFactory([] {
                                     return std::make_shared<CounterControl>();
                                 }));
    EXPECT_TRUE(registry.CreateInstance(CLSID_Counter).ok());
    EXPECT_TRUE(registry.CreateInstance(GuidToString(CLSID_Counter)).ok());
    EXPECT_TRUE(registry.CreateInstance("comtest.counter").ok());
    DispResult<std::shared_ptr<IDispatch>> object = CreateObject(kCounterProgId);
    ASSERT_TRUE(object.ok());
    EXPECT_EQ(object.value()->GetProperty("Version").value(), Variant::Long(3));
    // The registry outlives this test. Revoking keeps the factory from serving later ones and
    // shows that the class can no longer be made.
    registry.RevokeClassObject(CLSID_Counter);
    EXPECT_FALSE(registry.CreateInstance(CLSID_Counter).ok());
}

TEST_F(ClassRegistryTest, AClassInTheRegistryStoreIsServedByItsLibraryLoadedByName) {
    ASSERT_TRUE(
        ClassRegistry::RegisterServer(CLSID_LibraryCounter, kLibraryCounterProgId, "ComTestCtl.dll")
            .ok());
    EXPECT_EQ(ClassRegistry::Instance().CLSIDFromProgID(kLibraryCounterProgId).value(),
              CLSID_LibraryCounter);
    DispResult<std::shared_ptr<IDispatch>> object = CreateObject(kLibraryCounterProgId);
    ASSERT_TRUE(object.ok()) << object.error().description;
    // Written as "Count" and read back as "count": member names are matched without regard to
    // case.
    ASSERT_TRUE(object.value()->PutProperty("Count", Variant::Integer(5)).ok());
    EXPECT_EQ(object.value()->GetProperty("count").value(), Variant::Integer(5));
    EXPECT_NE(QueryInterface<IControl>(object.value()), nullptr);
}

// A null library means that nothing is registered for the row, and reason is a part of the
// expected message.
struct FailureCase {
    const char* name;
    const char* library;
    CLSID clsid;
    const char* reason;
};

TEST_F(ClassRegistryTest, EachWayAClassCannotBeMadeIsAClearError) {
    // The order counts: the first row needs kUnknownClass without a store entry, and the later
    // rows each register that same class anew with another library.
    const FailureCase cases[] = {
        {"not registered", nullptr, kUnknownClass, "is not registered"},
        {"library missing", "NoSuchLibrary.dll", kUnknownClass, "not found"},
        {"library without the entry point", "ComNoFactory.dll", kUnknownClass,
         "has no entry point DllGetClassObject"},
        {"library that does not serve the class", "ComTestCtl.dll", kUnknownClass,
         "does not serve class"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.library != nullptr) {
            ASSERT_TRUE(ClassRegistry::RegisterServer(c.clsid, "", c.library).ok());
        }
        Result<std::shared_ptr<IUnknown>> object =
            ClassRegistry::Instance().CreateInstance(c.clsid);
        ASSERT_FALSE(object.ok());
        EXPECT_NE(object.error().message.find(c.reason), std::string::npos)
            << object.error().message;
    }
    DispResult<std::shared_ptr<IDispatch>> byName = CreateObject("No.Such.ProgId");
    ASSERT_FALSE(byName.ok());
    // CreateObject reports a numbered error, where CreateInstance above gives only a message to
    // search.
    EXPECT_EQ(byName.error().number, kErrCannotCreateObject);
}

} // namespace
} // namespace mor::com::test
