// Windows of their own stand where the program puts them from the moment they are first
// shown, with the frame their styles give: a window manager keeps a window where it was asked
// to map it and decorates it by its flags, so both must be right before the first show.

#include "AfxTestSupport.h"

#include "platform/afx/Dialog.h"
#include "platform/afx/DisplayInfo.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/qt/AfxQt.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace mor::afx;

namespace {

// Where each window stood, and with which flags, when it was first shown. A window's record
// goes with the window: the next one made may well live at the same address.
class ShowRecorder : public QObject {
public:
    ShowRecorder() { qApp->installEventFilter(this); }
    ~ShowRecorder() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() == QEvent::Show && obj->isWidgetType()) {
            auto* w = static_cast<QWidget*>(obj);
            if (w->isWindow() && !m_shown.count(w)) {
                m_shown[w] = {w->geometry(), w->windowFlags()};
                connect(w, &QObject::destroyed, this, [this, w] { m_shown.erase(w); });
            }
        }
        return false;
    }
    struct Shown {
        QRect geometry;
        Qt::WindowFlags flags;
    };
    std::optional<Shown> Of(CWnd& wnd) const {
        auto it = m_shown.find(WindowWidget(&wnd));
        return it == m_shown.end() ? std::nullopt : std::optional<Shown>(it->second);
    }

private:
    std::map<QWidget*, Shown> m_shown;
};

class WindowPlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApp();
        recorder.emplace();
        // The owner: a frame without a caption at (0, 40), as the console's main frame.
        ASSERT_TRUE(frame->Create(nullptr, "Korvane", WS_CLIPCHILDREN, CRect(0, 40, 800, 600)));
        frame->ShowWindow(SW_SHOW);
        test::Pump();
    }
    void TearDown() override {
        frame->DestroyWindow();
        test::Pump();
    }
    CFrameWnd* frame = new CFrameWnd; // deletes itself with its window
    std::optional<ShowRecorder> recorder;
};

TEST_F(WindowPlacementTest, AFrameWithoutCaptionHasNoWindowManagerFrameAndKeepsItsPlace) {
    QWidget* outer = WindowWidget(frame);
    EXPECT_TRUE(outer->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(outer->geometry(), QRect(0, 40, 800, 560));

    auto* titled = new CFrameWnd;
    ASSERT_TRUE(titled->Create(nullptr, "Titled", WS_OVERLAPPEDWINDOW, CRect(10, 10, 300, 200)));
    EXPECT_FALSE(WindowWidget(titled)->windowFlags() & Qt::FramelessWindowHint);
    titled->DestroyWindow();
}

TEST_F(WindowPlacementTest, DialogsStandWhereTheirTemplateSaysWithTheFrameItsStylesGive) {
    struct Case {
        const char* name;
        DWORD style;
        DWORD exStyle;
        int x, y;
        bool modal;
        QPoint place; // on the screen
        bool frameless;
        bool tool;
    };
    // The frame's client area starts below its menu-less top at (0, 40). Pixel templates.
    const QPoint client = ClientWidget(frame)->mapToGlobal(QPoint(0, 0));
    ASSERT_EQ(client, QPoint(0, 40));
    const Case cases[] = {
        {"no caption, on the screen (the login box)", WS_POPUP | DS_ABSALIGN, 0, 652, 505, true,
         QPoint(652, 505), true, false},
        {"tool window at the corner (the top bar)", WS_POPUP | DS_ABSALIGN, WS_EX_TOOLWINDOW, 0, 0,
         false, QPoint(0, 0), true, true},
        {"from the owner's client area", WS_POPUP | WS_CAPTION, 0, 20, 30, true, QPoint(20, 70),
         false, false},
        {"centred over the owner", WS_POPUP | WS_CAPTION | DS_CENTER, 0, 5, 5, false,
         QPoint((800 - 100) / 2, 40 + (560 - 50) / 2), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DialogTemplate t{.id = 1146,
                               .caption = "",
                               .x = c.x,
                               .y = c.y,
                               .cx = 100,
                               .cy = 50,
                               .units = TemplateUnits::Pixels,
                               .style = c.style,
                               .exStyle = c.exStyle};
        CDialog dialog(t, frame);
        std::optional<ShowRecorder::Shown> shown;
        if (c.modal) {
            // The real window runs: a scripted answer would end it before it shows.
            QTimer::singleShot(0, [&] {
                shown = recorder->Of(dialog);
                dialog.EndDialog(IDOK);
            });
            EXPECT_EQ(dialog.DoModal(), IDOK);
        } else {
            ASSERT_TRUE(dialog.Create(frame));
            shown = recorder->Of(dialog);
            dialog.DestroyWindow();
        }
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->geometry, QRect(c.place, QSize(100, 50)));
        EXPECT_EQ((shown->flags & Qt::FramelessWindowHint) != 0, c.frameless);
        EXPECT_EQ((shown->flags & Qt::WindowType_Mask) == Qt::Tool, c.tool);
    }
}

// With a bar keeping the screen's top rows (the application's work area), a centred dialog
// stands wholly within what is left: centred there without an owner, and pushed below the bar,
// or onto the screen, when centring over its owner would put it under the bar or past an edge.
TEST_F(WindowPlacementTest, CentredDialogsStayInTheWorkArea) {
    CRect whole;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &whole, 0));
    ASSERT_EQ(whole.TopLeft(), CPoint(0, 0));
    ASSERT_EQ(whole.Width(), 800);
    const int bottom = whole.bottom;
    CRect belowBar(0, 79, 800, bottom);
    ASSERT_TRUE(SystemParametersInfo(SPI_SETWORKAREA, 0, &belowBar, 0));
    CRect area;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_EQ(area, belowBar);
    struct Case {
        const char* name;
        bool owned;
        QSize size;
        QPoint place;
    };
    const Case cases[] = {
        {"no owner: centred in the work area",
         false,
         {100, 50},
         {350, 79 + (bottom - 79 - 50) / 2}},
        {"over the owner", true, {100, 50}, {350, 40 + (560 - 50) / 2}},
        {"over the owner it would reach under the bar", true, {300, 500}, {250, 79}},
        {"taller than the work area: its top shows", false, {300, bottom}, {250, 79}},
        {"wider than the screen: its left shows", true, {900, 50}, {0, 40 + (560 - 50) / 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DialogTemplate t{.id = 1146,
                               .caption = "",
                               .cx = c.size.width(),
                               .cy = c.size.height(),
                               .units = TemplateUnits::Pixels,
                               .style = WS_POPUP | WS_CAPTION | DS_CENTER};
        CDialog dialog(t, c.owned ? frame : nullptr);
        ASSERT_TRUE(dialog.Create());
        const std::optional<ShowRecorder::Shown> shown = recorder->Of(dialog);
        dialog.DestroyWindow();
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->geometry.topLeft(), c.place);
    }
    // An empty work area gives the whole screen back.
    CRect none;
    ASSERT_TRUE(SystemParametersInfo(SPI_SETWORKAREA, 0, &none, 0));
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_EQ(area, whole);
}

TEST_F(WindowPlacementTest, ADialogClosedFromOutsideIsCancelledNotJustHidden) {
    const DialogTemplate t{.id = 2526, .caption = "Users", .cx = 100, .cy = 50};
    CDialog dialog(t, frame);
    QTimer::singleShot(0, [&] { WindowWidget(&dialog)->close(); });
    // A dialog that Qt merely hid would leave its run waiting for ever.
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [&] { dialog.EndDialog(-2); });
    stuck.start(20000);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

} // namespace
