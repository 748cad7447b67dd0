// A character the text cannot hold, typed or pasted into each kind of text control of a dialog
// (a line edit, a password, an editable combo box, a grid's cell editor and the grid itself),
// refused with the real message box: the box runs its own modal loop, answered by a key as an
// operator does. The grid closes (and deletes) its cell editor when the box takes the focus; a
// box run from inside the editor's own key or paste handling brought the program down there.

#include "afx/AfxTestSupport.h"

#include "platform/afx/Dialog.h"
#include "platform/afx/EditView.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/ListCtrl.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/grid/GridWnd.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <optional>

namespace {

using mor::afx::WindowWidget;

constexpr UINT IDC_NAME = 100;
constexpr UINT IDC_PASSWORD = 101;
constexpr UINT IDC_CHOICE = 102;
constexpr UINT IDC_GRID = 103;
constexpr UINT IDC_LABELS = 104;
const char* const kCellText = "Main Vorn";

const DialogTemplate& TextsTemplate() {
    static const DialogTemplate kTemplate{
        .id = 900,
        .caption = "Texts",
        .cx = 260,
        .cy = 150,
        .controls = {
            Edit(IDC_NAME, {5, 5, 100, 12}, ES_AUTOHSCROLL | WS_TABSTOP),
            Edit(IDC_PASSWORD, {5, 20, 100, 12}, ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP),
            Combo(IDC_CHOICE, {5, 35, 100, 60}, CBS_DROPDOWN | WS_TABSTOP).Items({"Ann", "Bob"}),
            GridControl(IDC_GRID, {115, 5, 140, 100}),
            ListView(IDC_LABELS, {5, 100, 100, 40}, LVS_REPORT | LVS_EDITLABELS | LVS_SINGLESEL),
            PushButton(IDOK, "OK", {200, 130, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
        }};
    return kTemplate;
}

// A message box shown while the test runs: what it said and where it stood, answered by Return.
struct AnsweredBox {
    QString text;
    QRect place;
    QWindow* owner = nullptr;
};

// Answers every message box that comes up with the Return key, once it is the modal window.
class BoxAnswerer {
public:
    BoxAnswerer() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                return;
            }
            m_boxes.push_back(
                {box->text(), box->frameGeometry(),
                 box->windowHandle() ? box->windowHandle()->transientParent() : nullptr});
            QTest::keyClick(box, Qt::Key_Return);
        });
        m_timer.start(10);
    }
    const std::vector<AnsweredBox>& Boxes() const { return m_boxes; }

private:
    QTimer m_timer;
    std::vector<AnsweredBox> m_boxes;
};

class GridRefusalTest : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        ASSERT_TRUE(dialog.Create());
        dialog.ShowWindow(SW_SHOW);
        ASSERT_TRUE(grid.SubclassDlgItem(IDC_GRID, &dialog));
        grid.SetRowCount(2);
        grid.SetColCount(2);
        grid.SetValue(1, 1, kCellText);
        grid.SetValue(2, 1, "10.0.0.2");
        dialog.SetDlgItemText(IDC_NAME, "Ann");
        dialog.SetDlgItemText(IDC_PASSWORD, "pass");
        dialog.SetDlgItemText(IDC_CHOICE, "Ann");
        Labels().InsertColumn(0, "Site", LVCFMT_LEFT, 80);
        Labels().InsertItem(0, "Lobby");
        QApplication::clipboard()->setText(QString::fromUtf8("North \xCE\xA9"));
    }

    QWidget* Control(UINT id) { return WindowWidget(dialog.GetDlgItem(static_cast<int>(id))); }
    QAbstractItemView* View() { return qobject_cast<QAbstractItemView*>(WindowWidget(&grid)); }
    CListCtrl& Labels() { return *static_cast<CListCtrl*>(dialog.GetDlgItem(IDC_LABELS)); }
    // The list's first label opened for editing.
    QWidget* OpenLabelEditor() {
        Labels().EditLabel(0);
        auto* view = qobject_cast<QAbstractItemView*>(WindowWidget(&Labels()));
        return view ? view->indexWidget(view->currentIndex()) : nullptr;
    }

    // The first cell's editor, opened by a double click and at the end of its text.
    QWidget* OpenCellEditor() {
        QAbstractItemView* view = View();
        const QRect cell = view->visualRect(view->model()->index(0, 1));
        // A double click's first press is a click of its own to the view.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QWidget* editor = view->indexWidget(view->currentIndex());
        if (editor) {
            QTest::keyClick(editor, Qt::Key_End);
        }
        return editor;
    }

    CDialog dialog{TextsTemplate()};
    CGridWnd grid;
};

void TypeCharacter(QWidget* target, const char* utf8) {
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString::fromUtf8(utf8),
                        Qt::NoModifier);
}

void PasteKey(QWidget* target) {
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
}

TEST_F(GridRefusalTest, TheRefusalBoxComesAfterTheInputEventOverItsDialogAndTheTextStays) {
    struct Case {
        const char* name;
        // Where the character goes in, and how: the widget that gets the keys.
        std::function<QWidget*()> target;
        std::function<void(QWidget*)> bring;
        // What the control holds afterwards, read through the dialog or the grid.
        std::function<std::string()> text;
        std::string expected;
        const char* named; // the character the box names; null for a password's, not shown
    };
    auto dlgText = [this](UINT id) {
        return [this, id] { return dialog.GetDlgItemText(static_cast<int>(id)); };
    };
    auto cell = [this] { return grid.GetValue(1, 1); };
    auto lineOf = [this](UINT id) { return [this, id] { return Control(id); }; };
    auto comboLine = [this] {
        return static_cast<QWidget*>(qobject_cast<QComboBox*>(Control(IDC_CHOICE))->lineEdit());
    };
    auto omega = [](QWidget* w) { TypeCharacter(w, "\xCE\xA9"); };
    auto east = [](QWidget* w) { TypeCharacter(w, "\xE6\x9D\xB1"); };
    const Case cases[] = {
        {"Omega typed into a line edit", lineOf(IDC_NAME), omega, dlgText(IDC_NAME), "Ann",
         "\xCE\xA9"},
        {"a paste into a line edit", lineOf(IDC_NAME), PasteKey, dlgText(IDC_NAME), "Ann",
         "\xCE\xA9"},
        {"a password's character is not named", lineOf(IDC_PASSWORD), east, dlgText(IDC_PASSWORD),
         "pass", nullptr},
        {"typed into an editable combo box", comboLine, east, dlgText(IDC_CHOICE), "Ann",
         "\xE6\x9D\xB1"},
        {"a paste into an editable combo box", comboLine, PasteKey, dlgText(IDC_CHOICE), "Ann",
         "\xCE\xA9"},
        {"typed into a grid cell's editor", [this] { return OpenCellEditor(); }, omega, cell,
         kCellText, "\xCE\xA9"},
        {"a paste into a grid cell's editor", [this] { return OpenCellEditor(); }, PasteKey, cell,
         kCellText, "\xCE\xA9"},
        {"typed into a list's label", [this] { return OpenLabelEditor(); }, omega,
         [this] { return Labels().GetItemText(0, 0); }, "Lobby", "\xCE\xA9"},
        {"a paste into the grid",
         [this] {
             grid.SetCurrentCell(1, 1);
             View()->setFocus();
             return static_cast<QWidget*>(View());
         },
         PasteKey, cell, kCellText, "\xCE\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxAnswerer answerer;
        // The dialog is the active window, as the one a person types into.
        QWidget* window = WindowWidget(&dialog);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QWidget* target = c.target();
        ASSERT_NE(target, nullptr);
        target->setFocus();
        QPointer<QWidget> editor(target);
        // The key comes from the event loop, as a person's does: a box run from inside its
        // handling ran a nested loop, where the closed editor was deleted under the handler.
        std::optional<size_t> boxesInsideEvent;
        QTimer::singleShot(0, target, [&] {
            c.bring(target);
            boxesInsideEvent = answerer.Boxes().size();
        });
        ASSERT_TRUE(mor::afx::test::PumpUntil(
            [&] { return boxesInsideEvent && !answerer.Boxes().empty(); }));
        EXPECT_EQ(*boxesInsideEvent, 0u);
        mor::afx::test::Pump();
        ASSERT_EQ(answerer.Boxes().size(), 1u);
        const AnsweredBox& box = answerer.Boxes().front();
        EXPECT_TRUE(box.text.contains("cannot be stored")) << box.text.toStdString();
        if (c.named) {
            EXPECT_TRUE(box.text.contains(QString::fromUtf8(c.named))) << box.text.toStdString();
        } else {
            EXPECT_FALSE(box.text.contains(QString::fromUtf8("\xE6\x9D\xB1")))
                << box.text.toStdString();
        }
        // Owned by the dialog, over it and wholly on the screen.
        EXPECT_EQ(box.owner, window->windowHandle());
        EXPECT_TRUE(box.place.intersects(window->frameGeometry()));
        EXPECT_TRUE(window->screen()->availableGeometry().contains(box.place));
        EXPECT_EQ(c.text(), c.expected);
        if (editor && qobject_cast<QLineEdit*>(editor)) {
            EXPECT_EQ(mor::afx::FromQt(qobject_cast<QLineEdit*>(editor)->text()), c.expected);
        }
        grid.StoreCurrentCell();
        EXPECT_EQ(grid.GetValue(1, 1), kCellText);
    }
}

// A report view's text is saved single-byte as well: a character beyond it is taken back, and
// told over the view's frame once the key has returned.
TEST_F(GridRefusalTest, AnEditViewTakesBackTheCharacterAndTellsOverItsFrame) {
    class CNotesView : public CEditView {};
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Notes", WS_OVERLAPPEDWINDOW, CRect(100, 100, 500, 400)));
    frame->ShowWindow(SW_SHOW);
    auto* view = new CNotesView;
    ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), frame,
                             AFX_IDW_PANE_FIRST));
    view->GetEditCtrl().SetWindowText("Gate");
    auto* edit = qobject_cast<QPlainTextEdit*>(WindowWidget(&view->GetEditCtrl()));
    ASSERT_NE(edit, nullptr);
    QWidget* window = edit->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    BoxAnswerer answerer;
    QTimer::singleShot(0, edit, [edit] { TypeCharacter(edit, "\xCE\xA9"); });
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return !answerer.Boxes().empty(); }));
    EXPECT_EQ(edit->toPlainText(), "Gate");
    EXPECT_TRUE(answerer.Boxes().front().text.contains("cannot be stored"));
    EXPECT_EQ(answerer.Boxes().front().owner, window->windowHandle());
    frame->DestroyWindow();
    mor::afx::test::Pump();
}

// A dialog near the screen's corner (as the login box stands) keeps its refusal box wholly on
// the screen, still over the dialog.
TEST_F(GridRefusalTest, TheBoxOfADialogInTheCornerStaysOnTheScreen) {
    QWidget* window = WindowWidget(&dialog);
    const QRect screen = window->screen()->availableGeometry();
    window->move(screen.right() - window->width() / 2, screen.bottom() - window->height() / 2);
    BoxAnswerer answerer;
    QWidget* line = Control(IDC_NAME);
    line->setFocus();
    TypeCharacter(line, "\xCE\xA9");
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return !answerer.Boxes().empty(); }));
    const QRect place = answerer.Boxes().front().place;
    EXPECT_TRUE(screen.contains(place))
        << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
    EXPECT_TRUE(place.intersects(window->frameGeometry()));
}

} // namespace
