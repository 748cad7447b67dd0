// Message boxes and beeps through the one prompt interface.

#include "AfxTestSupport.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/Wnd.h"

#include <gtest/gtest.h>

using namespace mor::afx;

namespace {

// Checks that message boxes and beeps go to the innermost living ScriptedPrompts, which answers
// them from its queue and records them. Queued answers are used in order, a question without one
// gets its default button and is counted, and a script's end brings back the one around it.
TEST(PromptsTest, AScriptAnswersQuestionsAndRecordsEveryText) {
    test::EnsureQtApp();
    ScriptedPrompts prompts;
    prompts.AnswerMessageBox(IDNO);
    prompts.AnswerMessageBox(IDCANCEL);
    // A box with only an OK button takes no queued answer, so IDNO is still there for the question
    // after it.
    EXPECT_EQ(AfxMessageBox("No Monitors Selected"), IDOK);
    EXPECT_EQ(AfxMessageBox("Edited User Data Will Be Saved", MB_YESNO), IDNO);
    CWnd wnd;
    EXPECT_EQ(wnd.MessageBox("Current Site Settings Will Be Saved", "Setup", MB_OKCANCEL),
              IDCANCEL);
    MessageBeep(MB_ICONEXCLAMATION);

    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{"No Monitors Selected", "Edited User Data Will Be Saved",
                                        "Current Site Settings Will Be Saved"}));
    EXPECT_EQ(prompts.Messages()[2].caption, "Setup");
    EXPECT_EQ(prompts.Beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
    EXPECT_EQ(prompts.Unanswered(), 0);
}

TEST(PromptsTest, AnUnscriptedQuestionGetsTheDefaultButtonAndIsCounted) {
    test::EnsureQtApp();
    ScriptedPrompts prompts;
    EXPECT_EQ(AfxMessageBox("Save Previous Contact/Icon ?", MB_YESNO), IDYES);
    // MB_DEFBUTTON2 makes the second button the default, which is Cancel in an OK and Cancel box.
    EXPECT_EQ(AfxMessageBox("Caution", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(prompts.Unanswered(), 2);
}

TEST(PromptsTest, ScriptsNestAndRestoreTheOuterOne) {
    test::EnsureQtApp();
    ScriptedPrompts outer;
    outer.AnswerMessageBox(IDNO);
    {
        ScriptedPrompts inner;
        inner.AnswerMessageBox(IDYES);
        EXPECT_EQ(AfxMessageBox("inner", MB_YESNO), IDYES);
    }
    // The outer script's answer was not used up by the inner question, and its record does not
    // hold that question's text.
    EXPECT_EQ(AfxMessageBox("outer", MB_YESNO), IDNO);
    EXPECT_EQ(outer.Texts(), std::vector<std::string>{"outer"});
}

} // namespace
