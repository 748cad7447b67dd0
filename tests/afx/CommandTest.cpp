// Commands by id: handlers, routing view -> document -> frame -> application, update-UI state
// shown in menus and bars, pop-ups found by their text.

#include "AfxTestSupport.h"

#include "platform/afx/AccelTemplate.h"
#include "platform/afx/CmdUI.h"
#include "platform/afx/DC.h"
#include "platform/afx/Document.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/Menu.h"
#include "platform/afx/Resources.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/StatusBar.h"
#include "platform/afx/ToolBar.h"
#include "platform/afx/View.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/qt/AfxQt.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace mor::afx;

namespace {

// Builds a small application with a frame, a document and a view, and checks how a command id
// finds its handler and how menus and bars are brought up to date. Apart from one that flips a
// flag, the command handlers append a name to a log they share by reference, so a test sends a
// command by message, key, menu or button and reads there who took it. State goes another way: a
// test changes the frame's fields, and menus and bars follow at the next update pass, when a
// pop-up opens or the application idles.
constexpr UINT ID_SAVE_ALL = 33012;
constexpr UINT ID_USERS = 33023;
constexpr UINT ID_KEYPADS = 33004;
constexpr UINT ID_IGNORE = 33022;
// Both the view and the application handle this id, which shows who comes first on the route.
constexpr UINT ID_CALL = 32850;
constexpr UINT ID_VIEW_ONLY = 32851;
constexpr UINT ID_DOC_ONLY = 32852;
constexpr UINT ID_APP_ONLY = 32853;
constexpr UINT ID_INDICATOR_USER = 32859;

// The id 129 ties the parts together: this menu and an accelerator table are registered under it,
// and the frame is loaded with it. Tests find the pop-ups by these texts, ampersand included.
const MenuTemplate kMenu{
    .id = 129,
    .items = {{.text = "&Setup",
               .items = {{.text = "Save All", .id = ID_SAVE_ALL},
                         {.text = "Keypads", .id = ID_KEYPADS},
                         {.text = "", .flags = MF_SEPARATOR},
                         {.text = "Users", .id = ID_USERS},
                         {.text = "Ignore Serial Handshaking", .id = ID_IGNORE}}},
              {.text = "H1",
               .items = {{.text = "Call", .id = ID_CALL},
                         {.text = "View", .id = ID_VIEW_ONLY},
                         {.text = "Doc", .id = ID_DOC_ONLY},
                         {.text = "App", .id = ID_APP_ONLY}}}}};

struct Log {
    std::vector<std::string> calls;
};

// Comes last on the route, so "app call" in the log would mean that a command passed the view's
// handler by.
class CTestApp : public CWinApp {
public:
    explicit CTestApp(Log& log) : CWinApp("Test"), m_log(log) {
        MapCommand(ID_APP_ONLY, &CTestApp::OnAppOnly);
        MapCommand(ID_CALL, &CTestApp::OnCall);
    }
    void OnAppOnly() { m_log.calls.push_back("app"); }
    void OnCall() { m_log.calls.push_back("app call"); }
    Log& m_log;
};

class CTestDoc : public CDocument {
public:
    explicit CTestDoc(Log& log) : m_log(log) { MapCommand(ID_DOC_ONLY, &CTestDoc::OnDocOnly); }
    void OnDocOnly() { m_log.calls.push_back("doc"); }
    Log& m_log;
};

class CTestView : public CView {
public:
    explicit CTestView(Log& log) : m_log(log) {
        MapCommand(ID_VIEW_ONLY, &CTestView::OnViewOnly);
        MapCommand(ID_CALL, &CTestView::OnCall);
    }
    void OnDraw(CDC*) override {}
    void OnViewOnly() { m_log.calls.push_back("view"); }
    void OnCall() { m_log.calls.push_back("view call"); }
    Log& m_log;
};

// The ids cover the mixtures an update pass must tell apart: command and update handler (Save All,
// Ignore), command handler alone (Users), update handler alone (Keypads, the user indicator).
class CTestFrame : public CFrameWnd {
public:
    explicit CTestFrame(Log& log) : m_log(log) {
        MapCommand(ID_SAVE_ALL, &CTestFrame::OnSaveAll);
        MapUpdateUI(ID_SAVE_ALL, &CTestFrame::OnUpdateSaveAll);
        MapCommand(ID_USERS, &CTestFrame::OnUsers);
        MapUpdateUI(ID_KEYPADS, &CTestFrame::OnUpdateNever);
        MapCommand(ID_IGNORE, &CTestFrame::OnIgnore);
        MapUpdateUI(ID_IGNORE, &CTestFrame::OnUpdateIgnore);
        MapUpdateUI(ID_INDICATOR_USER, &CTestFrame::OnUpdateUser);
    }
    void OnSaveAll() { m_log.calls.push_back("save all"); }
    // Serves the menu item and the toolbar button alike, as both carry the same id; the CCmdUI
    // passed in stands for the one being updated.
    void OnUpdateSaveAll(CCmdUI* ui) {
        ui->Enable(m_bRights);
        ui->SetText(m_bRights ? "Save All" : "Save All (no rights)");
    }
    void OnUsers() { m_log.calls.push_back("users"); }
    void OnUpdateNever(CCmdUI* ui) { ui->Enable(FALSE); }
    // Changes the flag alone; the check mark follows when OnUpdateIgnore next runs.
    void OnIgnore() { m_bIgnore = !m_bIgnore; }
    void OnUpdateIgnore(CCmdUI* ui) { ui->SetCheck(m_bIgnore ? 1 : 0); }
    void OnUpdateUser(CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetText(m_strUser);
    }
    Log& m_log;
    bool m_bRights = false;
    bool m_bIgnore = false;
    std::string m_strUser = "ann";
};

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApp();
        // The menu and the keys are registered before LoadFrame, which is given nothing but their
        // id.
        RegisterMenuTemplate(kMenu);
        RegisterAccelTable({.id = 129, .keys = {{"Ctrl+S", ID_SAVE_ALL}, {"Ctrl+D", ID_DOC_ONLY}}});
        app = std::make_unique<CTestApp>(log);
        frame = new CTestFrame(log);
        ASSERT_TRUE(frame->LoadFrame(129));
        app->m_pMainWnd = frame;
        doc = std::make_unique<CTestDoc>(log);
        // The fixture's unique_ptr owns the document. With auto-delete on, a document deletes
        // itself when its last view goes, and the pointer would then free it again.
        doc->m_bAutoDelete = FALSE;
        view = new CTestView(log);
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10),
                                 frame, AFX_IDW_PANE_FIRST));
        // These two calls complete the route: a command starts at the frame's active view, and the
        // document that view belongs to comes next.
        doc->AddView(view);
        frame->SetActiveView(view);
    }
    // The windows go first, while the document and the application they work with still exist.
    // Pumping lets pending events run before those two are released.
    void TearDown() override {
        if (app->m_pMainWnd) {
            app->m_pMainWnd->DestroyWindow();
        }
        test::Pump();
        doc.reset();
        app.reset();
    }
    // Reads the flags as the last update pass left them and refreshes nothing itself.
    UINT StateOf(UINT id) { return frame->GetMenu()->GetMenuState(id, MF_BYCOMMAND); }

    Log log;
    std::unique_ptr<CTestApp> app;
    CTestFrame* frame = nullptr;
    CTestView* view = nullptr;
    std::unique_ptr<CTestDoc> doc;
};

TEST_F(CommandTest, ACommandReachesTheFirstHandlerOnTheRoute) {
    struct Case {
        UINT id;
        const char* handler;
    };
    const Case cases[] = {
        {ID_VIEW_ONLY, "view"}, {ID_DOC_ONLY, "doc"},   {ID_SAVE_ALL, "save all"},
        {ID_APP_ONLY, "app"},   {ID_CALL, "view call"}, // the view comes before the app
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        log.calls.clear();
        // A zero high word and no control handle make this the message a menu choice sends.
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
        EXPECT_EQ(log.calls, std::vector<std::string>{c.handler});
    }
    // An id that nobody handles is dropped without reaching any of the logging handlers.
    log.calls.clear();
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(40000, 0), 0);
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(CommandTest, AcceleratorKeysOfTheFramesTableSendTheirCommands) {
    frame->ShowWindow(SW_SHOW);
    QWidget* window = WindowWidget(frame);
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // Qt delivers shortcuts to the active window, so keys sent before activation could be lost.
    ASSERT_TRUE(test::PumpUntil([&] { return QApplication::activeWindow() == window; }));
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    // The document handles this command, so a key's command must travel the route and not stop at
    // the frame.
    QTest::keyClick(window, Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_U, Qt::ControlModifier); // in no table
    EXPECT_EQ(log.calls, (std::vector<std::string>{"save all", "doc"}));
}

TEST_F(CommandTest, UpdateHandlersSetTheMenuItemsWhenThePopupOpens) {
    CMenu* setup = frame->GetMenu()->FindPopup("&Setup");
    ASSERT_NE(setup, nullptr);
    // Called directly, this runs the update pass without showing the pop-up.
    frame->OnInitMenuPopup(setup, 0, FALSE);
    EXPECT_TRUE(StateOf(ID_SAVE_ALL) & MF_GRAYED);
    EXPECT_EQ(frame->GetMenu()->GetMenuString(ID_SAVE_ALL, MF_BYCOMMAND), "Save All (no rights)");
    EXPECT_TRUE(StateOf(ID_KEYPADS) & MF_GRAYED);
    // A command handler without an update handler leaves the item enabled.
    EXPECT_FALSE(StateOf(ID_USERS) & MF_GRAYED);
    EXPECT_FALSE(StateOf(ID_IGNORE) & MF_CHECKED);

    frame->m_bRights = true;
    // The flag starts as false, so one command turns it on, and the next update pass sets the
    // check mark.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_IGNORE, 0), 0);
    frame->OnInitMenuPopup(setup, 0, FALSE);
    EXPECT_FALSE(StateOf(ID_SAVE_ALL) & MF_GRAYED);
    EXPECT_EQ(frame->GetMenu()->GetMenuString(ID_SAVE_ALL, MF_BYCOMMAND), "Save All");
    EXPECT_TRUE(StateOf(ID_IGNORE) & MF_CHECKED);
}

TEST_F(CommandTest, ItemsWithoutAnyHandlerAreGreyed) {
    // This pop-up is not part of the frame's menu bar; greying depends on whether an id has a
    // handler, not on where the menu came from.
    auto popup = std::make_unique<CMenu>();
    popup->CreatePopupMenu();
    popup->AppendMenu(MF_STRING, 41000, "Nobody");
    popup->AppendMenu(MF_STRING, ID_USERS, "Users");
    frame->OnInitMenuPopup(popup.get(), 0, FALSE);
    EXPECT_TRUE(popup->GetMenuState(41000, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(popup->GetMenuState(ID_USERS, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(CommandTest, APopupFoundByItsTextIsTrackedAndItsChoiceHandled) {
    // Stands in for the user: AnswerMenu names the item to choose before the menu is tracked.
    ScriptedPrompts prompts;
    CMenu* h1 = frame->GetMenu()->FindPopup("H1");
    ASSERT_NE(h1, nullptr);
    EXPECT_EQ(frame->GetMenu()->FindPopup("Mon"), nullptr);

    prompts.AnswerMenu(ID_DOC_ONLY);
    // Without TPM_RETURNCMD the choice is sent as a command, here from the view, and it reaches
    // the document's handler.
    EXPECT_TRUE(h1->TrackPopupMenu(TPM_LEFTALIGN, 10, 10, view));
    EXPECT_EQ(log.calls, std::vector<std::string>{"doc"});

    // A greyed item cannot be chosen.
    frame->m_bRights = false;
    CMenu* setup = frame->GetMenu()->FindPopup("&Setup");
    prompts.AnswerMenu(ID_SAVE_ALL);
    // With TPM_RETURNCMD the chosen id is the return value, and 0 means that nothing was chosen.
    EXPECT_EQ(setup->TrackPopupMenu(TPM_RETURNCMD, 0, 0, frame), 0);

    prompts.AnswerMenu(ID_USERS);
    EXPECT_EQ(setup->TrackPopupMenu(TPM_RETURNCMD, 0, 0, frame), static_cast<BOOL>(ID_USERS));
}

TEST_F(CommandTest, AMenuBarPopupOpensWithItsItemsAndKeepsThemAcrossUpdates) {
    auto* outer = qobject_cast<QMainWindow*>(WindowWidget(frame));
    ASSERT_NE(outer, nullptr);
    frame->ShowWindow(SW_SHOW);
    QMenu* setup = nullptr;
    for (QAction* action : outer->menuBar()->actions()) {
        if (action->text() == "&Setup") {
            setup = action->menu();
        }
    }
    ASSERT_NE(setup, nullptr);
    // Writes each item as its text followed by its state, such as "Keypads (grey)", so one
    // comparison covers order, text, greying and check marks.
    auto items = [&] {
        std::vector<std::string> texts;
        for (QAction* a : setup->actions()) {
            texts.push_back(a->isSeparator()
                                ? "-"
                                : FromQt(a->text()) + (a->isEnabled() ? "" : " (grey)") +
                                      (a->isChecked() ? " (checked)" : ""));
        }
        return texts;
    };
    // The frame's update pass fills the items as the pop-up opens, and it shows them.
    setup->popup(QPoint(0, 20));
    ASSERT_TRUE(test::PumpUntil([&] { return setup->isVisible(); }));
    EXPECT_EQ(items(), (std::vector<std::string>{"Save All (no rights) (grey)", "Keypads (grey)",
                                                 "-", "Users", "Ignore Serial Handshaking"}));
    // Kept for the comparison after the second opening. QList compares the action pointers, so
    // items that were rebuilt would fail there even with equal texts.
    const QList<QAction*> first = setup->actions();
    setup->hide();

    // Opened again after the state changed: the same items, brought up to date.
    frame->m_bRights = true;
    frame->m_bIgnore = true;
    setup->popup(QPoint(0, 20));
    ASSERT_TRUE(test::PumpUntil([&] { return setup->isVisible(); }));
    EXPECT_EQ(items(), (std::vector<std::string>{"Save All", "Keypads (grey)", "-", "Users",
                                                 "Ignore Serial Handshaking (checked)"}));
    EXPECT_EQ(setup->actions(), first);

    // A chosen item is the frame's command.
    log.calls.clear();
    // A disabled QAction ignores trigger(), so this needs the rights set above and the update pass
    // that followed.
    setup->actions()[0]->trigger();
    EXPECT_EQ(log.calls, std::vector<std::string>{"save all"});
    setup->hide();
}

TEST_F(CommandTest, BarsShowTheUpdateStateOnTheFirstIdlePass) {
    CStatusBar status;
    ASSERT_TRUE(status.Create(frame));
    mor::afx::RegisterString(ID_INDICATOR_USER, "USER");
    const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_USER};
    status.SetIndicators(indicators, 2);
    CToolBar tools;
    ASSERT_TRUE(tools.Create(frame));
    // Separators take an index too: Save All is button 0, Ignore is 2 and the id without a handler
    // is 3.
    const UINT buttons[] = {ID_SAVE_ALL, ID_SEPARATOR, ID_IGNORE, 41000};
    tools.SetButtons(buttons, 4);

    EXPECT_EQ(status.GetPaneText(0), "Ready");
    // No event loop runs here, so the idle pass is called by hand; one call refreshes both bars.
    app->OnIdle(0);
    EXPECT_EQ(status.GetPaneText(1), "ann");
    EXPECT_TRUE(tools.GetButtonStyle(0) & TBBS_DISABLED);
    EXPECT_FALSE(tools.GetButtonStyle(2) & TBBS_CHECKED);
    EXPECT_TRUE(tools.GetButtonStyle(3) & TBBS_DISABLED);

    frame->m_bRights = true;
    frame->m_bIgnore = true;
    frame->m_strUser = "bob";
    app->OnIdle(0);
    EXPECT_EQ(status.GetPaneText(1), "bob");
    EXPECT_FALSE(tools.GetButtonStyle(0) & TBBS_DISABLED);
    EXPECT_TRUE(tools.GetButtonStyle(2) & TBBS_CHECKED);

    log.calls.clear();
    tools.PressButton(0);
    EXPECT_EQ(log.calls, std::vector<std::string>{"save all"});
    // Both bars are local objects, so their windows are destroyed before the objects go out of
    // scope, while the frame still exists.
    status.DestroyWindow();
    tools.DestroyWindow();
}

} // namespace
