// No modal run inside a paint: a box, a dialog or a menu asked for while a window paints is a
// failed check and the paint goes on at once; a box that only tells is shown once the paint
// has returned, one that asks is answered as closed and never shown.

#include "AfxTestSupport.h"

#include "platform/afx/DC.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/Menu.h"
#include "platform/afx/PaintScope.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/Wnd.h"
#include "platform/base/Check.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace mor::afx;

namespace {

// The breaches of the rule, recorded in place of the test support's failure.
class BreachRecorder {
public:
    BreachRecorder()
        : m_hook(SetModalInPaintHook([this](const std::string& what) { asked.push_back(what); })),
          m_check(mor::SetCheckHandler([this](std::string_view, std::string_view file, int) {
              checkedIn.emplace_back(file);
          })) {}
    ~BreachRecorder() {
        SetModalInPaintHook(m_hook);
        mor::SetCheckHandler(m_check);
    }
    BreachRecorder(const BreachRecorder&) = delete;
    BreachRecorder& operator=(const BreachRecorder&) = delete;

    std::vector<std::string> asked;
    // The files of the failed checks.
    std::vector<std::string> checkedIn;

private:
    ModalInPaintHook m_hook;
    mor::CheckHandler m_check;
};

// A window that asks for something while it paints, then paints on.
class CAskingWnd : public CWnd {
public:
    std::function<int()> ask;
    std::vector<int> answers;
    int paints = 0;

protected:
    void OnPaint() override {
        CPaintDC dc(this);
        if (ask) {
            answers.push_back(ask());
        }
        ++paints;
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(0, 128, 0));
    }
};

class PaintModalTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApp();
        ASSERT_TRUE(
            wnd.CreateEx(0, nullptr, "painting", WS_POPUP, CRect(0, 0, 160, 120), nullptr, 0));
        wnd.ShowWindow(SW_SHOW);
        test::Pump();
    }
    void PaintNow() {
        wnd.Invalidate();
        wnd.UpdateWindow();
    }

    CAskingWnd wnd;
};

const DialogTemplate kAskedDialog{.id = 1500, .caption = "Asked", .cx = 100, .cy = 60};

TEST_F(PaintModalTest, ABoxThatTellsIsShownOnceThePaintHasReturned) {
    ScriptedPrompts prompts;
    BreachRecorder breaches;
    wnd.ask = [&prompts] {
        const int answer = AfxMessageBox("Found while painting");
        // Nothing is shown while the paint runs.
        EXPECT_TRUE(prompts.Texts().empty());
        return answer;
    };
    const int paintsBefore = wnd.paints;
    PaintNow();
    wnd.ask = nullptr;
    EXPECT_EQ(wnd.answers, std::vector<int>{IDOK});
    EXPECT_EQ(wnd.paints, paintsBefore + 1) << "the paint went on to its end";
    EXPECT_EQ(breaches.asked, std::vector<std::string>{"message box \"Found while painting\""});
    ASSERT_EQ(breaches.checkedIn.size(), 1u);
    EXPECT_NE(breaches.checkedIn[0].find("Prompts.cpp"), std::string::npos);
    EXPECT_TRUE(prompts.Texts().empty());

    test::Pump();
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Found while painting"});
    EXPECT_EQ(breaches.asked.size(), 1u) << "shown outside the paint";
}

TEST_F(PaintModalTest, WhatAsksIsAnsweredAsClosedAndNeverShown) {
    struct Case {
        const char* name;
        std::function<int(CWnd&)> ask;
        int answer;
        const char* asked;
    };
    const Case cases[] = {
        {"a question gets Cancel, not its default Yes",
         [](CWnd&) { return AfxMessageBox("Delete The Still?", MB_YESNO); }, IDCANCEL,
         "message box \"Delete The Still?\""},
        {"a box of the window's own asking",
         [](CWnd& w) { return w.MessageBox("Save Changes?", "Setup", MB_OKCANCEL); }, IDCANCEL,
         "message box \"Save Changes?\""},
        {"a dialog is not run", [](CWnd& w) { return CDialog(kAskedDialog, &w).DoModal(); },
         IDCANCEL, "dialog 1500"},
        {"a pop-up menu picks nothing",
         [](CWnd& w) {
             CMenu menu;
             menu.CreatePopupMenu();
             menu.AppendMenu(MF_STRING, 41000, "Close Cap.");
             return static_cast<int>(menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &w));
         },
         0, "pop-up menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts;
        // What a person would have answered, were any asked.
        prompts.AnswerMessageBox(IDOK);
        prompts.AnswerModal([](CDialog& d) { d.EndDialog(IDOK); });
        prompts.AnswerMenu(41000);
        BreachRecorder breaches;
        wnd.answers.clear();
        wnd.ask = [&c, this] { return c.ask(wnd); };
        PaintNow();
        wnd.ask = nullptr;
        test::Pump();
        EXPECT_EQ(wnd.answers, std::vector<int>{c.answer});
        EXPECT_EQ(breaches.asked, std::vector<std::string>{c.asked});
        EXPECT_EQ(breaches.checkedIn.size(), 1u);
        EXPECT_TRUE(prompts.Texts().empty());
        EXPECT_TRUE(prompts.Dialogs().empty());
        EXPECT_TRUE(prompts.Menus().empty());
    }
}

// The real box of a real paint of the toolkit: it runs its own loop once the paint has
// returned, and the window paints on after it is answered.
TEST_F(PaintModalTest, ARealBoxFromTheToolkitsPaintRunsAfterIt) {
    BreachRecorder breaches;
    std::vector<std::string> shown;
    int paintsWhileShown = -1;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            return;
        }
        shown.push_back(box->text().toStdString());
        paintsWhileShown = wnd.paints;
        box->done(QMessageBox::Ok);
    });
    answer.start(20);
    wnd.ask = [] { return AfxMessageBox("No Such File. Press Close Cap. Button"); };
    const int painted = wnd.paints;
    wnd.Invalidate();
    ASSERT_TRUE(test::PumpUntil([&] { return !shown.empty(); }));
    wnd.ask = nullptr;
    EXPECT_EQ(shown, std::vector<std::string>{"No Such File. Press Close Cap. Button"});
    EXPECT_EQ(paintsWhileShown, painted + 1) << "the paint had returned when the box showed";
    EXPECT_EQ(breaches.asked.size(), 1u);

    const int before = wnd.paints;
    wnd.Invalidate();
    EXPECT_TRUE(test::PumpUntil([&] { return wnd.paints > before; }));
    answer.stop();
    test::Pump();
    EXPECT_EQ(shown.size(), 1u);
}

} // namespace
