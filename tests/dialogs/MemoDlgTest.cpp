// The memo box: the one-line form its text is kept in, its captions by subject, the read-only
// instructions and the memo's length.

#include "afx/AfxTestSupport.h"

#include "console/dialogs/memo/CMemoDlg.h"
#include "platform/afx/Button.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/qt/AfxQt.h"

#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using mor::afx::ScriptedPrompts;

namespace {

// Checks how the memo box turns text into its one-line form, first by calling the conversion
// directly and then through the dialog. The dialog tests share a helper that opens the box,
// records its caption, focus, text and button state, and then lets the test's script type or
// click. The memo is read from the box after the modal call returns, and is replaced on OK but not
// on Cancel.
TEST(MemoForm, KeepsATextOnOneLine) {
    struct Case {
        const char* name;
        std::string text;
        std::string memo;
    };
    // The two TABs go in once, at the end of the first line and ahead of its carriage return if it
    // has one; after that each line feed just becomes a backslash. "abc\r\ndef" thus grows from 8
    // characters to 10. A carriage return with no line feed after it does not end the first line,
    // so "a\rb" is kept whole before the TABs.
    const Case cases[] = {
        {"one line is unchanged", "Door left open", "Door left open"},
        {"an empty memo is empty", "", ""},
        {"two lines: two TABs, the carriage return, a backslash for the line feed", "abc\r\ndef",
         "abc\t\t\r\\def"},
        {"every later line feed is a backslash", "a\r\nb\r\nc", "a\t\t\r\\b\r\\c"},
        {"a line break at the end", "abc\r\n", "abc\t\t\r\\"},
        {"an empty first line", "\r\nabc", "\t\t\r\\abc"},
        {"a line feed without a carriage return", "abc\ndef", "abc\t\t\\def"},
        {"a carriage return inside the first line stays", "a\rb\r\nc", "a\rb\t\t\r\\c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CMemoDlg::OneLineForm(c.text), c.memo);
    }
}

// What the box looked like while open, copied out so that the checks can run after it has closed.
struct Shown {
    std::string caption;
    bool readOnly = false;
    bool cancelEnabled = false;
    bool editFocused = false;
    std::string text;
};

// Runs the box for `subject` with `text`; `script` acts on it once it is shown.
int RunMemo(CMemoDlg& box, Shown& shown, const std::function<void(CDialog&)>& script) {
    ScriptedPrompts prompts;
    prompts.AnswerModal([&](CDialog& dialog) {
        CWnd* edit = dialog.GetDlgItem(CMemoDlg::IDC_TEXT);
        // The read-only state is read from the Qt editor beneath the dialog control.
        auto* widget = qobject_cast<QPlainTextEdit*>(mor::afx::WindowWidget(edit));
        // A failed assertion returns from this lambda alone, before the script has clicked
        // anything.
        ASSERT_NE(widget, nullptr);
        shown.caption = dialog.GetWindowText();
        shown.readOnly = widget->isReadOnly();
        shown.cancelEnabled = dialog.GetDlgItem(IDCANCEL)->IsWindowEnabled();
        shown.editFocused = CWnd::GetFocus() == edit;
        shown.text = dialog.GetDlgItemText(CMemoDlg::IDC_TEXT);
        // Runs last because the script closes the box, and the state above has to be recorded
        // while it is still open.
        script(dialog);
    });
    return box.DoModal();
}

TEST(MemoDlg, TheSubjectNamesTheBoxAndInstructionsOnlyShow) {
    mor::afx::test::EnsureQtApp();
    struct Case {
        const char* name;
        const char* subject;
        const char* caption;
        bool readOnly;
    };
    const Case cases[] = {
        {"instructions", CMemoDlg::kInstructions, "Instructions", true},
        {"a selected event", CMemoDlg::kSelectedEvent, "Memo", false},
        {"a name", "Front Gate", "Memo For Front Gate", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoDlg box;
        box.m_strSubject = c.subject;
        // Two lines, so one text shows both that the editor keeps the line break and that the memo
        // loses it.
        box.m_strText = "Call the guard\r\nthen the police";
        Shown shown;
        const int result =
            RunMemo(box, shown, [](CDialog& dialog) { dialog.GetDlgItem<CButton>(IDOK)->Click(); });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(shown.caption, c.caption);
        EXPECT_EQ(shown.readOnly, c.readOnly);
        // Instructions leave OK as the one enabled button of the pair; an editable memo can also
        // be cancelled.
        EXPECT_EQ(shown.cancelEnabled, !c.readOnly);
        EXPECT_TRUE(shown.editFocused);
        EXPECT_EQ(shown.text, "Call the guard\r\nthen the police");
        // Read-only instructions are converted on OK just like an editable memo.
        EXPECT_EQ(box.m_strMemo, "Call the guard\t\t\r\\then the police");
    }
}

TEST(MemoDlg, AMemoTakesTypedLinesAndNoMoreThan108Characters) {
    mor::afx::test::EnsureQtApp();
    struct Case {
        const char* name;
        std::function<void(QWidget*)> type;
        std::string memo;
    };
    // The Return key must break the line and not close the box, and its break reaches the memo as
    // a carriage return and a backslash. In the second case 120 characters are typed and the last
    // 12 are dropped.
    const Case cases[] = {
        {"two typed lines",
         [](QWidget* edit) {
             QTest::keyClicks(edit, "abc");
             QTest::keyClick(edit, Qt::Key_Return);
             QTest::keyClicks(edit, "def");
         },
         "abc\t\t\r\\def"},
        {"typing stops at 108 characters",
         [](QWidget* edit) { QTest::keyClicks(edit, QString(120, 'x')); }, std::string(108, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoDlg box;
        box.m_strSubject = "Front Gate";
        Shown shown;
        const int result = RunMemo(box, shown, [&](CDialog& dialog) {
            // Keys go to the editor widget itself, so the length limit is met as it is in typing
            // and not by setting the text from code.
            c.type(mor::afx::WindowWidget(dialog.GetDlgItem(CMemoDlg::IDC_TEXT)));
            dialog.GetDlgItem<CButton>(IDOK)->Click();
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(box.m_strMemo, c.memo);
    }
}

TEST(MemoDlg, CancelLeavesNoMemo) {
    mor::afx::test::EnsureQtApp();
    CMemoDlg box;
    box.m_strSubject = "Front Gate";
    // A value set beforehand tells a memo left alone from one that was cleared or overwritten with
    // the typed text.
    box.m_strMemo = "earlier";
    Shown shown;
    const int result = RunMemo(box, shown, [](CDialog& dialog) {
        dialog.SetDlgItemText(CMemoDlg::IDC_TEXT, "not kept");
        dialog.GetDlgItem<CButton>(IDCANCEL)->Click();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(box.m_strMemo, "earlier");
}

} // namespace
