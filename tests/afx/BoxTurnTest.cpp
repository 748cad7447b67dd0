// One box at a time: a box asked for while another stands (from a timer, a posted message)
// takes its turn. One that only informs returns at once and shows once the first is answered;
// one that asks waits for that answer, then shows and returns its own. A notice that stands
// without a loop of its own is a box as any other, and holds the idle pass while it stands.

#include "AfxTestSupport.h"

#include "platform/afx/BoxTurn.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/qt/AfxQt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace mor::afx;

namespace {

std::vector<QMessageBox*> ShownBoxes() {
    std::vector<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
            boxes.push_back(box);
        }
    }
    return boxes;
}

// Watches the screen: how many boxes stood together at most, and the texts answered in turn.
// A box is answered (with `answer`) only once `mayAnswer` holds.
struct Operator {
    std::function<bool()> mayAnswer = [] { return true; };
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    size_t most = 0;
    std::vector<std::string> answered;
    QTimer timer;

    Operator() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const std::vector<QMessageBox*> boxes = ShownBoxes();
            most = std::max(most, boxes.size());
            if (boxes.size() == 1 && mayAnswer()) {
                answered.push_back(boxes[0]->text().toStdString());
                QAbstractButton* button = boxes[0]->button(answer);
                (button ? button : boxes[0]->button(QMessageBox::Ok))->click();
            }
        });
        timer.start(5);
    }
};

struct Case {
    const char* name;
    // Asks for the second box; its answer.
    std::function<int()> second;
    // The answer expected: an informing box's at once, an asking one's after it showed.
    int expected;
    bool returnsBeforeTheFirstIsAnswered;
};

const Case kCases[] = {
    {"an informing box waits unseen and the call returns at once",
     [] { return AfxMessageBox("COM port initialization error"); }, IDOK, true},
    {"an informing box in UTF-8 takes the same turn",
     [] { return ShowMessageBoxUtf8("COM port initialization error", "", MB_OK); }, IDOK, true},
    {"a question waits for the first answer and gets its own",
     [] { return AfxMessageBox("COM port initialization error", MB_YESNO); }, IDYES, false},
};

TEST(BoxTurnTest, ASecondBoxWaitsUntilTheFirstIsAnswered) {
    test::EnsureQtApp();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Operator person;
        person.answer = QMessageBox::Yes;
        bool asked = false;
        bool returned = false;
        int answer = 0;
        bool returnedWhileFirstStood = false;
        person.mayAnswer = [&] { return asked; };
        QTimer::singleShot(20, [&] {
            asked = true;
            answer = c.second();
            returned = true;
            returnedWhileFirstStood = person.answered.empty();
        });
        EXPECT_EQ(AfxMessageBox("Serial Link Breach!"), IDOK);
        ASSERT_TRUE(test::PumpUntil([&] { return returned && person.answered.size() == 2; }));
        EXPECT_EQ(person.answered, (std::vector<std::string>{"Serial Link Breach!",
                                                             "COM port initialization error"}));
        EXPECT_EQ(person.most, 1u);
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(returnedWhileFirstStood, c.returnsBeforeTheFirstIsAnswered);
        EXPECT_FALSE(BoxStands());
    }
}

const DialogTemplate kNotice{.id = 0,
                             .caption = "Notice",
                             .cx = 200,
                             .cy = 80,
                             .units = TemplateUnits::Pixels,
                             .controls = {PushButton(IDOK, "OK", {60, 40, 70, 26})}};

class CIdleCountApp : public CWinApp {
public:
    CIdleCountApp() : CWinApp("BoxTurn") {}
    BOOL OnIdle(LONG lCount) override {
        CWinApp::OnIdle(lCount);
        if (lCount == 2) {
            ++passes;
            if (done) {
                AfxPostQuitMessage(0);
            }
        }
        return lCount < 2;
    }
    int passes = 0;
    bool done = false;
};

// A notice that stands beside the windows: the idle pass waits while it stands, an informing
// box asked for meanwhile shows only once it is ended, and ending it lets the idle pass run.
TEST(BoxTurnTest, ANoticeIsTheBoxStandingAndHoldsTheIdlePass) {
    test::EnsureQtApp();
    CIdleCountApp app;
    auto* frame = new CFrameWnd; // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(0, 40, 400, 300)));
    frame->ShowWindow(SW_SHOW);
    // Each tick starts an idle period.
    frame->SetTimer(1, 2, nullptr);
    app.m_pMainWnd = frame;
    CDialog notice(kNotice);
    ASSERT_TRUE(notice.Create(frame));
    std::unique_ptr<NoticeRun> run;
    Operator person;
    int passesWhileStanding = -1;
    bool informed = false;
    person.mayAnswer = [&] { return informed; };
    QTimer::singleShot(0, [&] {
        run = std::make_unique<NoticeRun>(&notice, [&run] { run.reset(); });
        notice.ShowWindow(SW_SHOW);
        const int passes = app.passes;
        QTimer::singleShot(50, [&, passes] {
            EXPECT_TRUE(BoxStands());
            EXPECT_EQ(AfxMessageBox("For Proper Operation Maps Must Be Assigned."), IDOK);
            informed = true;
            QTimer::singleShot(50, [&, passes] {
                EXPECT_TRUE(ShownBoxes().empty());
                passesWhileStanding = app.passes - passes;
                notice.ShowWindow(SW_HIDE);
                run.reset();
            });
        });
    });
    // Once the box shown after the notice is answered, the idle pass ends the run.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { app.done = person.answered.size() == 1; });
    watch.start(5);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(passesWhileStanding, 0);
    EXPECT_EQ(person.answered,
              std::vector<std::string>{"For Proper Operation Maps Must Be Assigned."});
    EXPECT_EQ(person.most, 1u);
    notice.DestroyWindow();
    frame->DestroyWindow();
    test::Pump();
}

} // namespace
