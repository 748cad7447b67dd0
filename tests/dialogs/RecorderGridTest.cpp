// The recorder grid as a person uses it inside a dialog: Enter and Tab within the data rows,
// the cell checks, Delete, a paste and its check of camera rows, and the grey column's message
// to the recorder setup dialog.

#include "afx/AfxTestSupport.h"
#include "afx/CodePageTexts.h"

#include "console/dialogs/recorders/CRecorderGrid.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/qt/AfxQt.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr UINT IDC_GRID = 1032;

// The default OK button is there to catch Enter: a key the grid let through would press it and
// count in m_okPressed. The template is a static, so the reference stays good after the call.
const DialogTemplate& HostTemplate() {
    static const DialogTemplate kTemplate{
        .id = 1720,
        .caption = "Grid Host",
        .cx = 300,
        .cy = 160,
        .controls = {GridControl(IDC_GRID, {6, 6, 288, 120}),
                     PushButton(IDOK, "OK", {240, 140, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP)}};
    return kTemplate;
}

// Owner of the grid under test. It keeps the recorder keys it is told of and counts OK rather than
// closing, so that both can be checked after the keys have been sent.
class GridHost : public CDialog {
public:
    GridHost() : CDialog(HostTemplate()) {
        MapMessageFn(CRecorderGrid::WM_RECORDER_ROW_CHOSEN, [this](WPARAM w, LPARAM) {
            m_chosen.push_back(static_cast<int>(w));
            return LRESULT(0);
        });
        MapCommandFn(IDOK, BN_CLICKED, [this] { ++m_okPressed; });
        MapMessageFn(kMarker, [this](WPARAM, LPARAM) {
            ++m_markers;
            return LRESULT(0);
        });
    }
    // Posted after the messages under test: once it arrives, they have too.
    static constexpr UINT kMarker = WM_APP + 9;
    int m_markers = 0;
    std::vector<int> m_chosen;
    int m_okPressed = 0;
};

class RecorderGridTest : public ::testing::Test {
protected:
    // The order matters: Qt must be up before the dialog is created, and the dialog must exist
    // before the grid can take over its control. The rows get the keys 15, 16 and 17 in hidden
    // column 4, the row number plus 14.
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        ASSERT_TRUE(host.Create());
        host.ShowWindow(SW_SHOW);
        ASSERT_TRUE(grid.SubclassDlgItem(IDC_GRID, &host));
        grid.m_pOwner = &host;
        grid.SetDataRowCount(3);
        grid.SetColCount(CRecorderGrid::kColumns);
        for (ROWCOL row = 1; row <= 3; ++row) {
            grid.SetRowTexts(row, "10.0.0." + std::to_string(row), "Vorn " + std::to_string(row),
                             "Ground Floor", std::to_string(row + 14));
        }
    }

    QAbstractItemView* View() {
        return qobject_cast<QAbstractItemView*>(mor::afx::WindowWidget(&grid));
    }
    // A key pressed on the grid, or on its open editor.
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // indexWidget gives the open editor of the current cell, or null when none is open; the
        // key then goes to the view itself.
        QWidget* target = View()->indexWidget(View()->currentIndex());
        QTest::keyClick(target ? target : View(), key, mods);
    }
    std::pair<ROWCOL, ROWCOL> Current() {
        ROWCOL row = 0;
        ROWCOL col = 0;
        grid.GetCurrentCell(row, col);
        return {row, col};
    }

    mor::afx::ScriptedPrompts prompts;
    GridHost host;
    CRecorderGrid grid;
};

// Tab runs through columns 1 to 3 and skips the hidden key: from (2,3) it goes to (3,1), and
// Backtab goes back the same way. Enter moves down within its column, (1,1) to (2,1).
TEST_F(RecorderGridTest, EnterAndTabMoveWithinTheDataRowsAndStayInTheGrid) {
    View()->setFocus();
    grid.SetCurrentCell(1, 1);
    Press(Qt::Key_Return);
    EXPECT_EQ(Current(), std::make_pair(2u, 1u));
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    EXPECT_EQ(Current(), std::make_pair(2u, 3u));
    Press(Qt::Key_Tab);
    EXPECT_EQ(Current(), std::make_pair(3u, 1u));
    Press(Qt::Key_Backtab);
    EXPECT_EQ(Current(), std::make_pair(2u, 3u));
    // The last row keeps its place: Tab on its column 3, and Enter.
    grid.SetCurrentCell(3, 3);
    Press(Qt::Key_Tab);
    EXPECT_EQ(Current(), std::make_pair(3u, 3u));
    Press(Qt::Key_Return);
    EXPECT_EQ(Current(), std::make_pair(3u, 3u));
    // Neither key reached the dialog.
    EXPECT_EQ(host.m_okPressed, 0);
}

TEST_F(RecorderGridTest, AnEmptiedCellIsRefusedWithItsMessageAndAnEditSetsModified) {
    View()->setFocus();
    grid.SetCurrentCell(2, 2);
    // A typed character opens the editor, and that alone sets m_bModified, before anything is
    // stored.
    Press(Qt::Key_X);
    ASSERT_TRUE(grid.IsCurrentCellEditing());
    EXPECT_EQ(grid.m_bModified, 1);
    auto* editor = qobject_cast<QLineEdit*>(View()->indexWidget(View()->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->clear();
    // A refused store leaves the cell's old text and keeps the editor open, so the same editor can
    // be given a better text and stored below.
    EXPECT_FALSE(grid.StoreCurrentCell());
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"No Vorn Name Inserted"}));
    EXPECT_EQ(grid.GetValue(2, 2), "Vorn 2");
    editor->setText("Yard Vorn");
    EXPECT_TRUE(grid.StoreCurrentCell());
    EXPECT_EQ(grid.GetValue(2, 2), "Yard Vorn");
    // The hidden key is never to be edited.
    EXPECT_STREQ(grid.CellRefusal(2, 4), "These Values Are Not To Be Changed");
    EXPECT_TRUE(grid.GetStyle(2, 4).readOnly);
}

// The cells hold code page 1252 text: a character beyond it, typed into a cell or in a paste,
// is named in a message and stored nowhere, not even as '?'.
TEST_F(RecorderGridTest, ACharacterTheCellsCannotHoldIsRefusedByNameTypedOrPasted) {
    const std::vector<std::string> refusal{
        "The character \"\xCE\xA9\" (U+03A9) cannot be stored: only Western European "
        "(Windows-1252) characters can."};
    View()->setFocus();
    grid.SetCurrentCell(2, 1);
    QApplication::clipboard()->setText(QString::fromUtf8("10.1.1.1\tN\xCE\xA9rth\tYard\n"));
    Press(Qt::Key_V, Qt::ControlModifier);
    // The message comes once the key's event has returned.
    mor::afx::test::Pump();
    EXPECT_EQ(prompts.Texts(), refusal);
    // One bad character turns down the whole paste: the address in the first field would have been
    // storable, yet column 1 keeps its old text too.
    EXPECT_EQ(grid.GetValue(2, 1), "10.0.0.2");
    EXPECT_EQ(grid.GetValue(2, 2), "Vorn 2");

    grid.SetCurrentCell(2, 2);
    Press(Qt::Key_X);
    ASSERT_TRUE(grid.IsCurrentCellEditing());
    auto* editor = qobject_cast<QLineEdit*>(View()->indexWidget(View()->currentIndex()));
    ASSERT_NE(editor, nullptr);
    const QString before = editor->text();
    editor->insert(QString::fromUtf8("\xCE\xA9"));
    EXPECT_EQ(editor->text(), before);
    // U+00E9 comes in as the two UTF-8 bytes C3 A9, is within the code page, and ends in the cell
    // as the single byte E9.
    editor->insert(QString::fromUtf8("\xC3\xA9"));
    mor::afx::test::Pump();
    EXPECT_TRUE(grid.StoreCurrentCell());
    EXPECT_EQ(grid.GetValue(2, 2), mor::afx::FromQt(before) + "\xE9");
    EXPECT_EQ(prompts.Texts().size(), 2u);
}

// Every character of 1252, also those Latin-1 lacks, typed into a recorder's name is stored as
// its byte; one beyond 1252 is refused by name and the name stays as it was.
TEST_F(RecorderGridTest, EveryCharacterOfTheCodePageTypedIntoACellIsStoredAsItsByte) {
    View()->setFocus();
    for (const mor::afx::test::CodePageText& text : mor::afx::test::CodePageTexts()) {
        SCOPED_TRACE(text.name);
        // A prompt script of its own for each pass receives the messages in place of the
        // fixture's, so the list compared below holds nothing from earlier passes.
        mor::afx::ScriptedPrompts local;
        grid.SetCurrentCell(2, 2);
        Press(Qt::Key_X);
        ASSERT_TRUE(grid.IsCurrentCellEditing());
        auto* editor = qobject_cast<QLineEdit*>(View()->indexWidget(View()->currentIndex()));
        ASSERT_NE(editor, nullptr);
        // The leading text keeps the cell from being empty when the character is refused; an empty
        // name would bring up a second message and block the store.
        editor->setText("Vorn ");
        mor::afx::test::Enter(editor, text);
        EXPECT_TRUE(grid.StoreCurrentCell());
        // Null bytes mark a character outside the code page: the name is then stored as the
        // leading text alone, and a refusal is expected.
        EXPECT_EQ(grid.GetValue(2, 2), std::string("Vorn ") + (text.bytes ? text.bytes : ""));
        EXPECT_EQ(local.Texts(), text.bytes ? std::vector<std::string>{}
                                            : std::vector<std::string>{
                                                  mor::afx::test::CodePageRefusal(text.named)});
    }
}

TEST_F(RecorderGridTest, DeleteEmptiesTheSelectedRowsAndKeepsTheirRecorder) {
    View()->setFocus();
    grid.SetCurrentCell(1, 1);
    grid.SelectRows(1, 2);
    Press(Qt::Key_Delete);
    for (ROWCOL row : {1u, 2u}) {
        for (ROWCOL col : {1u, 2u, 3u}) {
            EXPECT_EQ(grid.GetValue(row, col), "") << row << "," << col;
        }
    }
    // Column 4 still holds 15, row 1 plus 14, so the emptied row remains tied to its recorder. Row
    // 3, outside the selection, is untouched, and the selection is dropped afterwards.
    EXPECT_EQ(grid.GetValue(1, 4), "15");
    EXPECT_EQ(grid.GetValue(3, 1), "10.0.0.3");
    EXPECT_TRUE(grid.GetSelectedRows().empty());
    EXPECT_EQ(grid.m_bModified, 1);
}

TEST_F(RecorderGridTest, APasteKeepsTheRows) {
    View()->setFocus();
    grid.SetCurrentCell(2, 1);
    // Three lines are pasted from row 2 into a grid of three rows: North and South fill rows 2 and
    // 3, while East finds no row and is dropped, as no row is added.
    CGridWnd::SetClipboardText(
        "10.1.1.1\tNorth\tYard\n10.1.1.2\tSouth\tYard\n10.1.1.3\tEast\tRoof\n");
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid.GetRowCount(), 3u);
    EXPECT_EQ(grid.GetValue(1, 2), "Vorn 1");
    EXPECT_EQ(grid.GetValue(2, 2), "North");
    EXPECT_EQ(grid.GetValue(3, 2), "South");
    // The keys are not pasted over.
    EXPECT_EQ(grid.GetValue(3, 4), "17");
}

TEST_F(RecorderGridTest, CameraRowsAreCheckedAfterAPaste) {
    grid.m_nRowKind = CRecorderGrid::RowKind::CameraRows;
    struct Case {
        const char* name;
        const char* bnc;
        const char* title;
        const char* loss;
        const char* fault; // "" for none
        const char* storedTitle;
    };
    // The check changes titles as well as judging them: 25 letters are cut to 20, ending at T,
    // without a fault, while a title with an equals sign is cut before it and reported too. The
    // number in the message counts rows from zero, so row 1 is Camera 0. The BNC text is left as
    // written, 007 included.
    const Case cases[] = {
        {"a title of 25 characters keeps 20", "1", "ABCDEFGHIJKLMNOPQRSTUVWXY", "None", "",
         "ABCDEFGHIJKLMNOPQRST"},
        {"an equals sign cuts the title", "1", "Gate=North", "Low",
         "Camera 0: /'=/' is an invalid character in title.", "Gate"},
        {"512 is no BNC number", "512", "Gate", "High",
         "Camera  0: Please enter a number from 0 to 511 in the BNC number field.", "Gate"},
        {"007 is BNC 7", "007", "Gate", "Sync", "", "Gate"},
        {"letters are no BNC number", "7a", "Gate", "Sync",
         "Camera 0: Only numeric entries are valid for BNC numbers.", "Gate"},
        {"an empty video loss is refused", "7", "Gate", "",
         "Camera 0: Please select Video Loss from given options.", "Gate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.SetValue(1, 1, c.bnc);
        grid.SetValue(1, 2, c.title);
        grid.SetValue(1, 3, c.loss);
        // Rows 2 and 3 are valid in every case, so a fault can come from row 1 alone. The two
        // share a BNC number and a title, which the check lets pass.
        for (ROWCOL row : {2u, 3u}) {
            grid.SetValue(row, 1, "1");
            grid.SetValue(row, 2, "Fine");
            grid.SetValue(row, 3, "None");
        }
        const auto fault = grid.ValidateCameraRows();
        EXPECT_EQ(fault ? fault->text : std::string(), c.fault);
        EXPECT_EQ(grid.GetValue(1, 2), c.storedTitle);
        EXPECT_EQ(grid.GetValue(1, 1), c.bnc);
    }
    // Through a paste, the fault is told and its cell becomes current.
    grid.SetCurrentCell(1, 1);
    CGridWnd::SetClipboardText("3\tDock=East\tNone\n");
    // Paste returns true although its check finds a fault; the person is told of it and sent to
    // column 2, the offending title.
    EXPECT_TRUE(grid.Paste());
    EXPECT_EQ(prompts.Texts().back(), "Camera 0: /'=/' is an invalid character in title.");
    EXPECT_EQ(Current(), std::make_pair(1u, 2u));
    EXPECT_EQ(grid.GetRowCount(), 3u);
}

TEST_F(RecorderGridTest, TheRecorderGridIsNotCheckedAsCameraRows) {
    grid.SetCurrentCell(1, 1);
    // An equals sign again, but this time the title is stored whole, because the row kind is left
    // as the grid starts with it.
    CGridWnd::SetClipboardText("10.9.9.9\tGate=North\tYard\n");
    EXPECT_TRUE(grid.Paste());
    EXPECT_TRUE(prompts.Texts().empty());
    EXPECT_EQ(grid.GetValue(1, 2), "Gate=North");
}

TEST_F(RecorderGridTest, TheGreyColumnNamesTheRowsRecorderOnlyInOwnerMode2) {
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        host.m_chosen.clear();
        grid.m_nOwnerMode = mode;
        grid.SetCurrentCell(1, 1);
        grid.SetValue(2, 4, "16");
        // Stepping onto the grey column 0 of row 2 and off again is the whole gesture; in mode 2
        // it yields one message, carrying 16 from the row's hidden column 4.
        grid.SetCurrentCell(2, 0);
        grid.SetCurrentCell(2, 1);
        const int markers = host.m_markers;
        host.PostMessage(GridHost::kMarker, 0, 0);
        // Waiting for the marker is what gives the empty list in modes 0 and 1 its meaning:
        // without it, a message still in the queue would be missed.
        mor::afx::test::PumpUntil([&] { return host.m_markers > markers; });
        EXPECT_EQ(host.m_chosen, mode == 2 ? std::vector<int>{16} : std::vector<int>{});
    }
}

} // namespace
