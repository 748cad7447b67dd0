// The framework as a container: controls made by class identifier from CreateControl and from
// template entries, their ambients and sinks connected before Initialize, and late-bound calls.

#include "ComTestFolder.h"
#include "CounterControl.h"
#include "afx/AfxTestSupport.h"

#include "platform/afx/ControlContainer.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/DialogTemplate.h"
#include "platform/afx/Wnd.h"
#include "platform/afx/qt/Controls.h"
#include "platform/com/ClassRegistry.h"
#include "platform/win/Warning.h"

#include <gtest/gtest.h>

#include <functional>

namespace mor::com::test {
namespace {

using Log = std::vector<std::string>;

// This number opens each line of the host's log, as in "1027:Started True".
constexpr UINT IDC_COUNTER = 1027;
constexpr CLSID CLSID_WindowedCounter{
    0x7D3A1F20, 0x4B6C, 0x4E11, {0x8A, 0x55, 0x10, 0x20, 0x30, 0x40, 0x50, 0x03}};

// The counter with a window of its own, as a user control has.
class WindowedCounter : public CounterControl {
public:
    // The site is the parent, so the control's window lies inside the one the container made for
    // it. The control owns its window through m_window and returns null from GetControlWindow
    // until this has run.
    bool CreateControlWindow(CWnd* site, const ControlRect& rect) override {
        m_window = std::make_unique<CWnd>();
        return m_window->Create(nullptr, "", WS_CHILD | WS_VISIBLE,
                                CRect(rect.left, rect.top, rect.right, rect.bottom), site, 1);
    }
    CWnd* GetControlWindow() override { return m_window.get(); }

    std::unique_ptr<CWnd> m_window;
};

// Pixel units keep the rectangles in the tests free of scaling by the dialog font.
DialogTemplate HostTemplate(std::vector<DialogControl> controls) {
    return DialogTemplate{.id = 1713,
                          .caption = "Host",
                          .cx = 250,
                          .cy = 200,
                          .units = TemplateUnits::Pixels,
                          .controls = std::move(controls)};
}

// The dialog keeps a reference to its template: the host owns it, made before the dialog.
struct TemplateHolder {
    DialogTemplate m_template;
};

// A container that records what its controls tell it and may run in design mode.
class CHostDlg : private TemplateHolder, public CDialog {
public:
    // Bases are built in the order of the class head, so the template exists when CDialog takes
    // its reference. With the bases swapped, CDialog would get one not yet built.
    explicit CHostDlg(std::vector<DialogControl> controls = {})
        : TemplateHolder{HostTemplate(std::move(controls))}, CDialog(m_template) {}
    void OnControlEvent(UINT id, const EventCall& call) override {
        // The hook runs before the line is logged, so a test can act while the control is still in
        // the middle of raising its event.
        if (m_onEvent) {
            m_onEvent();
        }
        std::string line = std::to_string(id) + ":" + std::string(call.name);
        for (const Variant& arg : call.args) {
            line += " " + arg.Describe();
        }
        m_log.push_back(line);
    }
    void OnControlPropertyChanged(UINT id, long, const std::string& name) override {
        m_log.push_back(std::to_string(id) + ":changed " + name);
    }
    // TRUE means that pvar holds the answer; FALSE leaves the ambient to the framework, and the
    // control then runs in user mode.
    BOOL OnAmbientProperty(UINT, long dispid, Variant* pvar) override {
        if (dispid == DISPID_AMBIENT_USERMODE && m_designMode) {
            *pvar = Variant::Boolean(false);
            return TRUE;
        }
        return FALSE;
    }

    Log m_log;
    bool m_designMode = false;
    std::function<void()> m_onEvent;
};

class ControlHostingTest : public ComTestFolder {
protected:
    // The base comes first because it points the registry store at the test's folder. The
    // application has to exist before a test makes a window, and the class before one is asked
    // for.
    void SetUp() override {
        ComTestFolder::SetUp();
        afx::test::EnsureQtApp();
        AfxEnableControlContainer();
        ClassRegistry::Instance().RegisterClassObject(
            CLSID_WindowedCounter, "ComTest.WindowedCounter",
            MakeClassFactory([] { return std::make_shared<WindowedCounter>(); }));
    }
    // The factory would otherwise stay in the shared registry after the test. The base goes last,
    // since it removes the folder that holds the store.
    void TearDown() override {
        ClassRegistry::Instance().RevokeClassObject(CLSID_WindowedCounter);
        afx::SetActiveXHost(nullptr);
        ComTestFolder::TearDown();
    }

    // The windowed counter as control IDC_COUNTER of `host`, 50 pixels square.
    BOOL MakeCounter(CHostDlg& host, CWnd& wrapper, const PropertyBag* bag = nullptr) const {
        // Without a bag the control starts from InitProperties; with one it reads its state from
        // there.
        return wrapper.CreateControl(m_classId, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50),
                                     &host, IDC_COUNTER, bag);
    }

    // Null when the window has no control or one of another class. The result shares ownership, so
    // a test that keeps it also keeps the control alive after its window is gone.
    static std::shared_ptr<WindowedCounter> CounterOf(const CWnd& wnd) {
        return std::dynamic_pointer_cast<WindowedCounter>(wnd.GetControlUnknown());
    }

    const std::string m_classId = GuidToString(CLSID_WindowedCounter);
};

TEST_F(ControlHostingTest, CreateControlMakesAChildWithItsIdAndRectangle) {
    CHostDlg host;
    ASSERT_TRUE(host.Create());
    CWnd wrapper;
    ASSERT_TRUE(wrapper.CreateControl(m_classId, "", WS_CHILD | WS_VISIBLE, CRect(10, 20, 110, 70),
                                      &host, IDC_COUNTER));
    EXPECT_EQ(host.GetDlgItem(IDC_COUNTER), &wrapper);
    EXPECT_EQ(wrapper.GetDlgCtrlID(), static_cast<int>(IDC_COUNTER));
    CRect client;
    wrapper.GetClientRect(&client);
    // CRect takes edges, so 10 to 110 makes 100 wide and 20 to 70 makes 50 high. MoveWindow below
    // takes a width and a height instead.
    EXPECT_EQ(client.Width(), 100);
    EXPECT_EQ(client.Height(), 50);
    // The control's own window follows its site.
    std::shared_ptr<WindowedCounter> counter = CounterOf(wrapper);
    ASSERT_NE(counter, nullptr);
    wrapper.MoveWindow(0, 0, 160, 90);
    // The inner window may get its new size only while events are handled, so the test waits for
    // it instead of looking once.
    ASSERT_TRUE(afx::test::PumpUntil([&] {
        CRect inner;
        counter->m_window->GetClientRect(&inner);
        return inner.Width() == 160 && inner.Height() == 90;
    }));
}

TEST_F(ControlHostingTest, AmbientsAndSinkAreConnectedBeforeInitialize) {
    for (bool design : {false, true}) {
        SCOPED_TRACE(design ? "design" : "run");
        CHostDlg host;
        // Must be set before the control is made, because the control asks for the mode while it
        // is being created.
        host.m_designMode = design;
        ASSERT_TRUE(host.Create());
        CWnd wrapper;
        ASSERT_TRUE(MakeCounter(host, wrapper));
        // The event Initialize raised reached the container during creation.
        EXPECT_EQ(host.m_log, (Log{design ? "1027:Started False" : "1027:Started True"}));
        // The mode is already known in Initialize, and InitProperties follows it. With the
        // ambients connected later, the design round would also say "run".
        EXPECT_EQ(CounterOf(wrapper)->m_calls,
                  (Log{design ? "Initialize(design)" : "Initialize(run)", "InitProperties"}));
    }
}

TEST_F(ControlHostingTest, InvokeHelperCallsByIdWithArgumentsByReference) {
    CHostDlg host;
    ASSERT_TRUE(host.Create());
    CWnd wrapper;
    ASSERT_TRUE(MakeCounter(host, wrapper));
    short a = 1;
    short b = 2;
    // Neighbouring literals join into one list with an entry for each argument. The arguments go
    // through "...", so the compiler does not check them against it; two VTS_PI2 entries need two
    // pointers to short.
    static BYTE swapParams[] = VTS_PI2 VTS_PI2;
    ASSERT_TRUE(
        wrapper.InvokeHelper(kSwap, DISPATCH_METHOD, VT_EMPTY, nullptr, swapParams, &a, &b));
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);

    short sum = 0;
    static BYTE addParams[] = VTS_I2;
    ASSERT_TRUE(wrapper.InvokeHelper(kAdd, DISPATCH_METHOD, VT_I2, &sum, addParams, 41));
    EXPECT_EQ(sum, 42);

    // Drops the Started line from creation, so that the comparison below sees only the property
    // changes.
    host.m_log.clear();
    ASSERT_TRUE(wrapper.SetProperty(kCount, VT_I2, 7));
    short count = 0;
    ASSERT_TRUE(wrapper.GetProperty(kCount, VT_I2, &count));
    EXPECT_EQ(count, 7);
    std::string label;
    ASSERT_TRUE(wrapper.SetProperty(kLabel, VT_BSTR, "cam"));
    // The type code decides what the pointer must lead to: a std::string for VT_BSTR, a short for
    // VT_I2.
    ASSERT_TRUE(wrapper.GetProperty(kLabel, VT_BSTR, &label));
    EXPECT_EQ(label, "cam");
    // Each put gives one line and the gets give none.
    EXPECT_EQ(host.m_log, (Log{"1027:changed Count", "1027:changed Label"}));

    // A refused call is logged with its number and text, and nothing is thrown.
    std::vector<std::string> warnings;
    win::ScopedWarningHandler collect([&](std::string_view text) { warnings.emplace_back(text); });
    // The folder cannot be set in run mode. The caller sees only FALSE, and the number and text go
    // to the warning handler.
    EXPECT_FALSE(wrapper.SetProperty(kFolder, VT_BSTR, "d:\\x"));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("error 382: 'Set' not supported at run time"), std::string::npos)
        << warnings[0];
}

TEST_F(ControlHostingTest, ATemplateEntryNamingAClassIdentifierGoesTheSameRoad) {
    // No CreateControl call here: the dialog makes the control from the entry while it creates
    // itself, and the log must show the same Started line.
    CHostDlg host({ActiveX(IDC_COUNTER, m_classId, {5, 5, 120, 80}, WS_TABSTOP)});
    ASSERT_TRUE(host.Create());
    CWnd* item = host.GetDlgItem(IDC_COUNTER);
    ASSERT_NE(item, nullptr);
    std::shared_ptr<WindowedCounter> counter = CounterOf(*item);
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(host.m_log, (Log{"1027:Started True"}));
    short count = 0;
    static BYTE askParams[] = VTS_I2;
    ASSERT_TRUE(item->InvokeHelper(kAsk, DISPATCH_METHOD, VT_I2, &count, askParams, 5));
    EXPECT_EQ(host.m_log.back(), "1027:Asked 5");

    // A wrapper attached to the entry afterwards (as DDX_Control does) calls the same control.
    CWnd attached;
    ASSERT_TRUE(attached.SubclassDlgItem(IDC_COUNTER, &host));
    ASSERT_TRUE(attached.SetProperty(kCount, VT_I2, 9));
    // Read from the object itself, not through a wrapper, which proves that the put reached the
    // control the template made.
    EXPECT_EQ(counter->GetProperty(kCount).value(), Variant::Integer(9));
    // Lets go of the window before the host destroys it below.
    attached.UnsubclassWindow();

    // The control ends with its container, and its late calls reach nothing.
    host.DestroyWindow();
    // The test's own reference keeps the object readable after its window and site are gone.
    EXPECT_EQ(counter->m_calls.back(), "Terminate");
    const std::size_t seen = host.m_log.size();
    // Called directly on the ended control. Its sink is disconnected, so the event it raises must
    // not add a line.
    counter->Ask(1);
    EXPECT_EQ(host.m_log.size(), seen);
}

TEST_F(ControlHostingTest, AContainerThatEndsTheControlInsideItsEventDoesNotFreeItUnderIt) {
    CHostDlg host;
    ASSERT_TRUE(host.Create());
    CWnd wrapper;
    ASSERT_TRUE(MakeCounter(host, wrapper));
    // The control's own code raises the event (as a timer of its own would): only the site
    // holds it.
    WindowedCounter* raw = CounterOf(wrapper).get();
    std::weak_ptr<IUnknown> alive = wrapper.GetControlUnknown();
    // Destroys the site from inside the event, while Ask is still running on the control.
    host.m_onEvent = [&] { wrapper.DestroyWindow(); };
    EXPECT_EQ(raw->Ask(5), 5);
    // The pointer can still be read here because the control is let go only once events are
    // handled. After the wait below it leads nowhere and must not be used.
    EXPECT_EQ(raw->m_calls.back(), "Terminate");
    EXPECT_TRUE(afx::test::PumpUntil([&] { return alive.expired(); }));
}

TEST_F(ControlHostingTest, SavedStateIsReadInsteadOfInitProperties) {
    CHostDlg host;
    ASSERT_TRUE(host.Create());
    PropertyBag bag;
    // The value 12 differs from the default 0 given with it, so there is something to store.
    bag.WriteProperty("Count", Variant::Integer(12), Variant::Integer(0));
    CWnd wrapper;
    ASSERT_TRUE(MakeCounter(host, wrapper, &bag));
    // ReadProperties takes the place of InitProperties; both come after Initialize.
    EXPECT_EQ(CounterOf(wrapper)->m_calls, (Log{"Initialize(run)", "ReadProperties"}));
    PropertyBag saved;
    ASSERT_TRUE(wrapper.SaveControlState(saved));
    EXPECT_EQ(saved.Save(), "Count = I2 12\n");
    CWnd plain;
    // A window without a control has no state to save and says so by its result.
    EXPECT_FALSE(plain.SaveControlState(saved));
}

TEST_F(ControlHostingTest, AClassThatCannotBeMadeFailsCreationAndIsLogged) {
    constexpr CLSID kNoFactoryClass{0x7D3A1F20, 0x4B6C, 0x4E11, {0x8A, 0x55, 0, 0, 0, 0, 0, 9}};
    ASSERT_TRUE(ClassRegistry::RegisterServer(kNoFactoryClass, "", "ComNoFactory.dll").ok());
    struct Case {
        const char* name;
        std::string classId;
        const char* reason;
    };
    // The first two are well-formed identifiers that fail at different steps: one has no entry,
    // the other has an entry whose library cannot make objects. The third is not an identifier at
    // all and gets a reason of its own.
    const Case cases[] = {
        {"unknown class identifier", "{11111111-2222-3333-4444-555555555555}", "is not registered"},
        {"library without the factory", GuidToString(kNoFactoryClass),
         "has no entry point DllGetClassObject"},
        {"no class identifier at all", "not a class", "No class is registered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> warnings;
        // Made anew for each row, so the count of one warning below belongs to this failure alone.
        win::ScopedWarningHandler collect(
            [&](std::string_view text) { warnings.emplace_back(text); });
        CHostDlg host;
        ASSERT_TRUE(host.Create());
        CWnd wrapper;
        EXPECT_FALSE(wrapper.CreateControl(c.classId, "", WS_CHILD | WS_VISIBLE,
                                           CRect(0, 0, 50, 50), &host, IDC_COUNTER));
        // A failed creation must leave no half-made child behind under the id.
        EXPECT_EQ(host.GetDlgItem(IDC_COUNTER), nullptr);
        ASSERT_EQ(warnings.size(), 1u);
        // The message names the control's id as well as the reason, so a dialog with several
        // controls shows which one failed.
        EXPECT_NE(warnings[0].find("Control 1027"), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(c.reason), std::string::npos) << warnings[0];
        // A call of the missing control is refused, not a crash.
        short count = 0;
        EXPECT_FALSE(wrapper.GetProperty(kCount, VT_I2, &count));
    }
}

} // namespace
} // namespace mor::com::test
