// Windows and frames are made one way: whatever OnCreate does to the window (refuses it,
// destroys it, deletes the object with it), creation answers FALSE and touches nothing freed.

#include "AfxTestSupport.h"

#include "platform/afx/FrameWnd.h"
#include "platform/afx/Wnd.h"

#include <gtest/gtest.h>

using namespace mor::afx;

namespace {

enum class InCreate { None = 0, Refuse, Destroy, DeleteAndRefuse, Delete };

// What OnCreate does, and what the test sees of the object afterwards.
struct Probe {
    InCreate action = InCreate::None;
    bool deleted = false;
    int destroys = 0;
};

template <class Base>
class CProbeWnd : public Base {
public:
    explicit CProbeWnd(Probe& probe) : m_probe(probe) {}
    ~CProbeWnd() override { m_probe.deleted = true; }
    int OnCreate(CREATESTRUCT* cs) override {
        if (Base::OnCreate(cs) == -1) {
            return -1;
        }
        Probe& probe = m_probe;
        switch (probe.action) {
        case InCreate::Refuse:
            return -1;
        case InCreate::Destroy:
            this->DestroyWindow();
            return 0;
        case InCreate::DeleteAndRefuse:
            delete this;
            return -1;
        case InCreate::Delete:
            delete this;
            return 0;
        default:
            return 0;
        }
    }
    void OnDestroy() override {
        ++m_probe.destroys;
        Base::OnDestroy();
    }

private:
    Probe& m_probe;
};

struct Case {
    const char* name;
    InCreate action;
    bool created;
    // A frame deletes itself once its window is gone; a plain window object stays.
    bool plainDeleted;
    bool frameDeleted;
};

const Case kCases[] = {
    {"made when OnCreate agrees", InCreate::None, true, false, false},
    {"refused by OnCreate, then destroyed", InCreate::Refuse, false, false, true},
    {"destroyed inside OnCreate", InCreate::Destroy, false, false, true},
    {"deleted inside OnCreate, which refuses", InCreate::DeleteAndRefuse, false, true, true},
    {"deleted inside OnCreate, which agrees", InCreate::Delete, false, true, true},
};

class WindowCreateTest : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureQtApp(); }
};

TEST_F(WindowCreateTest, APlainWindowSurvivesWhateverOnCreateDoes) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Probe probe{c.action};
        auto* wnd = new CProbeWnd<CWnd>(probe);
        const BOOL created =
            wnd->CreateEx(0, nullptr, "plain", WS_POPUP, CRect(0, 0, 40, 30), nullptr, 0);
        EXPECT_EQ(created != FALSE, c.created);
        EXPECT_EQ(probe.deleted, c.plainDeleted);
        if (!probe.deleted) {
            EXPECT_EQ(wnd->m_hWnd != nullptr, c.created);
            // A refused window is destroyed once, with its OnDestroy.
            EXPECT_EQ(probe.destroys, c.created ? 0 : 1);
            delete wnd;
        }
        test::Pump();
    }
}

TEST_F(WindowCreateTest, AFrameSurvivesWhateverOnCreateDoes) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Probe probe{c.action};
        auto* frame = new CProbeWnd<CFrameWnd>(probe);
        const BOOL created =
            frame->Create(nullptr, "Korvane", WS_OVERLAPPEDWINDOW, CRect(0, 0, 320, 240));
        EXPECT_EQ(created != FALSE, c.created);
        EXPECT_EQ(probe.deleted, c.frameDeleted);
        if (!probe.deleted) {
            EXPECT_TRUE(frame->m_hWnd != nullptr);
            frame->DestroyWindow(); // deletes the frame
            EXPECT_TRUE(probe.deleted);
        }
        test::Pump();
    }
}

} // namespace
