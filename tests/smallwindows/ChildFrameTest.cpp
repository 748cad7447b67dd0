// The two child frames of the document templates come up maximised, with the map frame's
// styles, whatever show command the framework activates them with.

#include "afx/AfxTestSupport.h"

#include "console/frame/CMDIMemo.h"
#include "console/frame/CPlanWnd.h"
#include "platform/afx/DC.h"
#include "platform/afx/Document.h"
#include "platform/afx/MDIFrameWnd.h"
#include "platform/afx/MultiDocTemplate.h"
#include "platform/afx/View.h"
#include "platform/afx/WinApp.h"

#include <gtest/gtest.h>

namespace {

// Opens a document through a real CMultiDocTemplate inside an MDI main frame and looks at the
// child frame that results. The document and view classes are empty because the child frame type
// is the only thing that varies; OpenIn takes it as its template argument and returns the active
// child. The application and main frame are built afresh for each test.
class CPlainDoc : public CDocument {};

class CPlainView : public CView {
public:
    void OnDraw(CDC*) override {}
};

class ChildFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        app = std::make_unique<CWinApp>("Mor3");
        frame = new CMDIFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, "Korvane", WS_OVERLAPPEDWINDOW, CRect(0, 40, 800, 600)));
        app->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        // The main window may already be gone, in which case there is nothing to destroy. Pending
        // messages are then pumped while the application object still exists.
        if (app->m_pMainWnd) {
            app->m_pMainWnd->DestroyWindow();
        }
        mor::afx::test::Pump();
        app.reset();
    }
    template <class TFrame>
    TFrame* OpenIn() {
        auto* docTemplate =
            app->AddDocTemplate(CMultiDocTemplate::Make<CPlainDoc, TFrame, CPlainView>(129));
        if (!docTemplate->OpenDocumentFile(nullptr)) {
            return nullptr;
        }
        mor::afx::test::Pump();
        // Gives null if the active child is of another frame type, which the tests' ASSERT_NE
        // catches.
        return dynamic_cast<TFrame*>(frame->MDIGetActive());
    }
    std::unique_ptr<CWinApp> app;
    CMDIFrameWnd* frame = nullptr;
};

TEST_F(ChildFrameTest, TheMapFrameIsMadeWithItsStylesAndShownMaximised) {
    CPlanWnd* child = OpenIn<CPlanWnd>();
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->IsWindowVisible());
    EXPECT_TRUE(child->IsZoomed());
    const DWORD style = child->GetStyle();
    for (DWORD bit :
         {WS_CHILD, WS_MAXIMIZE, WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, FWS_ADDTOTITLE}) {
        // Compared with the whole bit pattern, since WS_CAPTION is made of two bits and a nonzero
        // test would pass with one of them.
        EXPECT_EQ(style & bit, bit) << std::hex << bit;
    }

    // Restored by someone, activated again: maximised again.
    child->MDIRestore();
    // SW_SHOWNORMAL asks for a normal window, so a zoomed result shows the frame overrides the
    // command.
    child->ActivateFrame(SW_SHOWNORMAL);
    EXPECT_TRUE(child->IsZoomed());
}

TEST_F(ChildFrameTest, TheReportFrameHasItsOwnClassAndIsShownMaximised) {
    CMDIMemo* child = OpenIn<CMDIMemo>();
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(child->m_strClassName.empty());
    EXPECT_TRUE(child->IsWindowVisible());
    EXPECT_TRUE(child->IsZoomed());
    EXPECT_EQ(child->GetStyle() & WS_MAXIMIZE, WS_MAXIMIZE);
}

} // namespace
