// MDI frame, document templates and views: opening a document makes its window and view; the
// view's OnDraw paints the window.

#include "AfxTestSupport.h"

#include "platform/afx/DC.h"
#include "platform/afx/Document.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/MDIChildWnd.h"
#include "platform/afx/MDIFrameWnd.h"
#include "platform/afx/MultiDocTemplate.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/ScrollView.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/archive/Archive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace mor::afx;

namespace {

// A document whose whole content is one string, so a test can tell from m_strMap alone whether a
// load or save took place. Saving and loading move the same single string, so a file holding
// "Lobby" reads back as "Lobby".
class CPlanDoc : public CDocument {
public:
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar << m_strMap;
        } else {
            ar >> m_strMap;
        }
    }
    void DeleteContents() override { m_strMap.clear(); }
    std::string m_strMap;
};

// Adds nothing to its base: the distinct type lets a cast show that the template made the frame
// class named in Make and not a plain child frame.
class CPlanWnd : public CMDIChildWnd {};

// A frame that always comes up maximised, whoever activates it and with what.
class CMaximisedWnd : public CMDIChildWnd {
public:
    // Records the value asked for before replacing it, so m_shows holds what the caller passed (-1
    // when it passed nothing) and not the SW_SHOWMAXIMIZED the base class receives.
    void ActivateFrame(int nCmdShow = -1) override {
        m_shows.push_back(nCmdShow);
        CMDIChildWnd::ActivateFrame(SW_SHOWMAXIMIZED);
    }
    std::vector<int> m_shows;
};

class CPlanView : public CScrollView {
public:
    void OnInitialUpdate() override {
        CRect client;
        GetClientRect(&client);
        // One pixel less than the client area each way, so the drawing fits without scrolling: a
        // client 200 wide gives a width of 199. It is set before the base class's initial update,
        // which then finds the sizes in place.
        SetScrollSizes(MM_TEXT, CSize(client.Width() - 1, client.Height() - 1));
        CScrollView::OnInitialUpdate();
    }
    void OnDraw(CDC* pDC) override {
        ++m_nDraws;
        // A pen 3 wide is centred on the outline. The rectangle leaves out its right and bottom
        // edge, so the sides run at 10 and 33 and the red covers about 9 to 11 and 32 to 34. The
        // null brush leaves the inside as it was.
        CPen red(PS_SOLID, 3, RGB(255, 0, 0));
        CPen* old = pDC->SelectObject(&red);
        pDC->SelectStockObject(NULL_BRUSH);
        pDC->Rectangle(10, 10, 34, 34);
        // The old pen goes back before red is destroyed at the end of this method: a pen must not
        // be deleted while a DC has it selected.
        pDC->SelectObject(old);
        auto* doc = static_cast<CPlanDoc*>(GetDocument());
        // Green appears only if the view reached its document and the document was loaded, which
        // ties the picture to the file's content.
        if (doc && doc->m_strMap == "Lobby") {
            pDC->SetPixel(50, 50, RGB(0, 220, 0));
        }
        // A second DC on the window while the paint DC draws shares its picture.
        CClientDC client(this);
        client.SetPixel(60, 60, RGB(0, 0, 255));
    }
    // Tells a fresh drawing from a kept picture being shown again.
    int m_nDraws = 0;
};

class DocViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApp();
        app = std::make_unique<CWinApp>("Mor3");
        // Nothing here deletes the frame: TearDown destroys its window through m_pMainWnd.
        frame = new CMDIFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, "Korvane", WS_OVERLAPPEDWINDOW, CRect(0, 40, 800, 600)));
        app->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        map = app->AddDocTemplate(CMultiDocTemplate::Make<CPlanDoc, CPlanWnd, CPlanView>(129));
        // The test's own name is part of the folder, so tests running side by side neither share
        // kor.2nd nor remove each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("afx_docview_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // The main window goes first and the queue is pumped while the application object still
        // exists; only then is that object released and the folder removed.
        if (app->m_pMainWnd) {
            app->m_pMainWnd->DestroyWindow();
        }
        test::Pump();
        app.reset();
        std::filesystem::remove_all(dir);
    }
    // The argument is the text stored in the file, not the file's name, which is kor.2nd whatever
    // is passed. The archive collects the bytes in memory and they are written out unchanged; the
    // stream closes on return, before the caller opens the path.
    std::string WriteMapFile(const std::string& name) {
        CArchive ar;
        std::string text = name;
        ar << text;
        auto path = dir / "kor.2nd";
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(ar.StoredBytes().data()),
                  static_cast<std::streamsize>(ar.StoredBytes().size()));
        return path.string();
    }

    std::unique_ptr<CWinApp> app;
    CMDIFrameWnd* frame = nullptr;
    CMultiDocTemplate* map = nullptr;
    std::filesystem::path dir;
};

TEST_F(DocViewTest, OpeningAFileMakesAChildFrameWithItsView) {
    std::string path = WriteMapFile("Lobby");
    CDocument* doc = app->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(static_cast<CPlanDoc*>(doc)->m_strMap, "Lobby");
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(doc->GetTitle(), "kor.2nd");
    EXPECT_FALSE(doc->IsModified());

    CMDIChildWnd* child = frame->MDIGetActive();
    ASSERT_NE(child, nullptr);
    EXPECT_NE(dynamic_cast<CPlanWnd*>(child), nullptr);
    auto* view = dynamic_cast<CPlanView*>(child->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(doc->GetViews(), std::vector<CView*>{view});
    EXPECT_EQ(frame->GetActiveDocument(), doc);

    // Maximised first, so that the width check does not hang on the size a new child frame happens
    // to get.
    child->MDIMaximize();
    test::Pump();
    CRect client;
    view->GetClientRect(&client);
    EXPECT_GT(client.Width(), 100);
    EXPECT_TRUE(view->IsWindowVisible());
}

TEST_F(DocViewTest, TheFrameworkActivatesANewFrameThroughItsOwnActivateFrame) {
    auto* maximised =
        app->AddDocTemplate(CMultiDocTemplate::Make<CPlanDoc, CMaximisedWnd, CPlanView>(130));
    ASSERT_NE(maximised->OpenDocumentFile(WriteMapFile("Lobby").c_str()), nullptr);
    test::Pump();
    auto* child = dynamic_cast<CMaximisedWnd*>(frame->MDIGetActive());
    ASSERT_NE(child, nullptr);
    // Exactly one entry: the override was reached once, with the default argument.
    EXPECT_EQ(child->m_shows, std::vector<int>{-1});
    EXPECT_TRUE(child->IsWindowVisible());
    EXPECT_TRUE(child->IsZoomed());

    // Called through the framework's type, restored before: maximised again.
    CFrameWnd* asFrame = child;
    // Without this the frame would still be zoomed from its opening, and the last check would pass
    // even if the second call did nothing.
    child->MDIRestore();
    asFrame->ActivateFrame(SW_SHOWNORMAL);
    EXPECT_EQ(child->m_shows, (std::vector<int>{-1, SW_SHOWNORMAL}));
    EXPECT_TRUE(child->IsZoomed());
}

TEST_F(DocViewTest, TheViewsDrawingShowsInTheWindow) {
    CDocument* doc = app->OpenDocumentFile(WriteMapFile("Lobby"));
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CPlanView*>(frame->MDIGetActive()->GetActiveView());
    ASSERT_NE(view, nullptr);
    // A fixed size that holds the sampled points, the furthest being (60, 60).
    view->MoveWindow(0, 0, 200, 150);
    view->Invalidate();
    QImage picture = RenderClient(view);
    ASSERT_FALSE(picture.isNull());
    // Not an exact count, since the view may have painted before this picture was taken. The later
    // checks compare against the count reached by then.
    EXPECT_GT(view->m_nDraws, 0);
    EXPECT_EQ(QColor(picture.pixel(10, 10)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(picture.pixel(33, 20)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(picture.pixel(20, 20)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(picture.pixel(50, 50)), QColor(0, 220, 0));
    EXPECT_EQ(QColor(picture.pixel(60, 60)), QColor(0, 0, 255));

    // Nothing invalid: the kept picture is shown without drawing again.
    int draws = view->m_nDraws;
    RenderClient(view);
    EXPECT_EQ(view->m_nDraws, draws);
    // No view is named as the sender, so none is left out of the update and this one draws exactly
    // once more.
    doc->UpdateAllViews(nullptr);
    RenderClient(view);
    EXPECT_EQ(view->m_nDraws, draws + 1);
}

TEST_F(DocViewTest, AFileThatCannotBeReadOpensNothing) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Empty bytes mean that no file is written. The literal is split after \x05 because a hex
    // escape takes every hex digit that follows, and "ab" would be read as part of it.
    const Case cases[] = {
        {"missing file", ""},
        // A string of 5 bytes announced, 2 there.
        {"cut short", std::string("\x05"
                                  "ab",
                                  3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the single message counted below belongs to this file alone.
        ScriptedPrompts prompts;
        auto path = dir / "bad.2nd";
        std::filesystem::remove(path);
        if (!c.bytes.empty()) {
            std::ofstream(path, std::ios::binary) << c.bytes;
        }
        EXPECT_EQ(app->OpenDocumentFile(path.string()), nullptr);
        EXPECT_EQ(prompts.Messages().size(), 1u);
        EXPECT_TRUE(map->GetDocuments().empty());
        EXPECT_EQ(frame->MDIGetActive(), nullptr);
    }
}

TEST_F(DocViewTest, SavingWritesTheFileAndClearsTheModifiedFlag) {
    auto* doc = static_cast<CPlanDoc*>(app->OpenDocumentFile(WriteMapFile("Lobby")));
    ASSERT_NE(doc, nullptr);
    doc->m_strMap = "Yard";
    // Assigning the member does not touch the flag, so it is set by hand; otherwise IsModified
    // would be false after the save without proving anything.
    doc->SetModifiedFlag();
    auto path = (dir / "saved.2nd").string();
    EXPECT_TRUE(doc->OnSaveDocument(path));
    EXPECT_FALSE(doc->IsModified());
    // A separate document with no template, frame or view: the text it ends up with can only come
    // from the saved file.
    CPlanDoc again;
    EXPECT_TRUE(again.OnOpenDocument(path));
    EXPECT_EQ(again.m_strMap, "Yard");
}

TEST_F(DocViewTest, ClosingTheLastWindowOfADocumentClosesIt) {
    ASSERT_NE(app->OpenDocumentFile(WriteMapFile("Lobby")), nullptr);
    ASSERT_EQ(map->GetDocuments().size(), 1u);
    // The close goes to the child frame, not the main frame. It held the document's one view, so
    // the template's list of documents empties too.
    frame->MDIGetActive()->SendMessage(WM_CLOSE);
    test::Pump();
    EXPECT_TRUE(map->GetDocuments().empty());
    EXPECT_EQ(frame->MDIGetActive(), nullptr);
}

TEST_F(DocViewTest, ASecondFrameShowsTheSameDocument) {
    auto* doc = app->OpenDocumentFile(WriteMapFile("Lobby"));
    ASSERT_NE(doc, nullptr);
    // Makes a frame for a document that is already open, without reading the file again.
    // InitialUpdateFrame then completes it, and the document counts two views in two frames.
    CFrameWnd* second = map->CreateNewFrame(doc, nullptr);
    ASSERT_NE(second, nullptr);
    map->InitialUpdateFrame(second, doc, TRUE);
    EXPECT_EQ(doc->GetViews().size(), 2u);
    EXPECT_EQ(doc->CountFrames(), 2);
    // With another frame left, closing this one takes away its view only and the document stays in
    // the template's list.
    second->SendMessage(WM_CLOSE);
    test::Pump();
    EXPECT_EQ(doc->GetViews().size(), 1u);
    EXPECT_EQ(map->GetDocuments().size(), 1u);
}

} // namespace
