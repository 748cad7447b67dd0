// Every dialog template of the console and the log sorter drawn as the template means it: a
// drop-down list stands one line high when closed, no two controls of a dialog lie over each
// other, none stands in a group box's caption band, a list shows only the scroll bars its style
// asks for, a label's "&" marks its mnemonic and is never shown, and every text fits its control
// in every state of the dialog. A picture of each dialog is kept in dialogs/ of the build for
// people to look at.

#include "afx/AfxTestSupport.h"

#include "console/devices/CPresetPanel.h"
#include "console/dialogs/about/CAboutDlg.h"
#include "console/dialogs/alarms/CAlarmGroupsDlg.h"
#include "console/dialogs/alarms/CAlarmPopupDlg.h"
#include "console/dialogs/cameras/CCameraTitleDlg.h"
#include "console/dialogs/cameras/CSelectCameraDlg.h"
#include "console/dialogs/events/CActivityLogDlg.h"
#include "console/dialogs/events/CEventsDlg.h"
#include "console/dialogs/files/CDataFileDialog.h"
#include "console/dialogs/login/CLoginDlg.h"
#include "console/dialogs/login/CNamePasswordDlg.h"
#include "console/dialogs/maps/CEditMapDlg.h"
#include "console/dialogs/maps/CMapLinkDlg.h"
#include "console/dialogs/maps/CMapListDlg.h"
#include "console/dialogs/maps/CMonitorPlanDlg.h"
#include "console/dialogs/maps/CNewMapDlg.h"
#include "console/dialogs/maps/CSiteNumberDlg.h"
#include "console/dialogs/memo/CMemoDlg.h"
#include "console/dialogs/progress/CProgressDlg.h"
#include "console/dialogs/schedules/CHolidaysDlg.h"
#include "console/dialogs/schedules/CTimeScheduleDlg.h"
#include "console/dialogs/setup/CInitialSetupDlg.h"
#include "console/dialogs/sites/CActiveAlarmsDlg.h"
#include "console/dialogs/sites/CAlarmSelectDlg.h"
#include "console/dialogs/sites/CAlarmSiteSetupDlg.h"
#include "console/dialogs/sites/CAuxButtonFunctionDlg.h"
#include "console/dialogs/sites/CAuxSiteSetupDlg.h"
#include "console/dialogs/sites/CDomeSetupDlg.h"
#include "console/dialogs/sites/CFixedCameraSetupDlg.h"
#include "console/dialogs/sites/CMuxSetupDlg.h"
#include "console/dialogs/sites/CPresetIconDlg.h"
#include "console/dialogs/sites/CReceiverSetupDlg.h"
#include "console/dialogs/switcher/CAlarmResponsesDlg.h"
#include "console/dialogs/switcher/CFunctionDescriptionDlg.h"
#include "console/dialogs/switcher/CMacroDlg.h"
#include "console/dialogs/switcher/CSwitcherDlg.h"
#include "console/dialogs/univmux/CUnivMuxDataPage.h"
#include "console/dialogs/univmux/CUnivMuxMenuPage.h"
#include "console/dialogs/users/CEditUserDlg.h"
#include "console/dialogs/users/CGrantPrivilegesDlg.h"
#include "console/dialogs/users/CNewUserDlg.h"
#include "console/dialogs/users/CSecurityLevelDlg.h"
#include "console/dialogs/users/CUsersDlg.h"
#include "console/dialogs/video/CBrightnessDlg.h"
#include "console/dialogs/video/CCaptureControlsDlg.h"
#include "console/frame/CBreachNotice.h"
#include "console/frame/CDomeBar.h"
#include "console/frame/CTopBar.h"
#include "logsorter/CFilterRange.h"
#include "logsorter/CFilterText.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/afx/qt/Controls.h"
#include "platform/base/Format.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// A state of a dialog in which it shows controls its template hides (and hides some it shows).
struct Screen {
    const char* name;
    std::vector<UINT> shown;
    std::vector<UINT> hidden = {};
};

struct Case {
    const char* name;
    std::function<const DialogTemplate&()> get;
    // The dialog shows one of several screens at a time, which lie over each other.
    bool screens = false;
    // The states it takes besides the one its template gives, each checked in turn.
    std::vector<Screen> states = {};
};

template <class Dialog>
Case Of(const char* name) {
    return {name, []() -> const DialogTemplate& { return Dialog::Template(); }};
}

// Dialogs that keep their template to themselves hand it over through GetTemplate.
template <class Dialog, class... Args>
Case Made(const char* name, Args... args) {
    return {name, [=]() -> const DialogTemplate& { return Dialog(args...).GetTemplate(); }};
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        Made<CAboutDlg>("CAboutDlg", nullptr),
        Made<CAlarmGroupsDlg>("CAlarmGroupsDlg", nullptr),
        Of<CAlarmPopupDlg>("CAlarmPopupDlg"),
        Of<CCameraTitleDlg>("CCameraTitleDlg"),
        Of<CSelectCameraDlg>("CSelectCameraDlg"),
        Of<CActivityLogDlg>("CActivityLogDlg"),
        Of<CEventsDlg>("CEventsDlg"),
        Made<CDataFileDialog>("CDataFileDialog"),
        Of<CLoginDlg>("CLoginDlg"),
        Of<CNamePasswordDlg>("CNamePasswordDlg"),
        Of<CEditMapDlg>("CEditMapDlg"),
        Of<CMapLinkDlg>("CMapLinkDlg"),
        Of<CMapListDlg>("CMapListDlg"),
        Of<CMonitorPlanDlg>("CMonitorPlanDlg"),
        Of<CNewMapDlg>("CNewMapDlg"),
        Of<CSiteNumberDlg>("CSiteNumberDlg"),
        Of<CMemoDlg>("CMemoDlg"),
        Made<CProgressDlg>("CProgressDlg", 0u),
        Of<CHolidaysDlg>("CHolidaysDlg"),
        {"CTimeScheduleDlg",
         []() -> const DialogTemplate& { return CTimeScheduleDlg::Template(); },
         false,
         {{"choosing alarms",
           {CTimeScheduleDlg::IDC_OWNER_LABEL, CTimeScheduleDlg::IDC_OWNER,
            CTimeScheduleDlg::IDC_DESCR_LABEL, CTimeScheduleDlg::IDC_DESCRIPTION,
            CTimeScheduleDlg::IDC_SELECTION_LABEL, CTimeScheduleDlg::IDC_SELECTION}},
          {"setting times",
           {CTimeScheduleDlg::IDC_OWNER_LABEL, CTimeScheduleDlg::IDC_OWNER,
            CTimeScheduleDlg::IDC_DESCR_LABEL, CTimeScheduleDlg::IDC_DESCRIPTION,
            CTimeScheduleDlg::IDC_TIME_GROUP, CTimeScheduleDlg::IDC_DAY_LABEL,
            CTimeScheduleDlg::IDC_DAY, CTimeScheduleDlg::IDC_DAY_SPIN,
            CTimeScheduleDlg::IDC_EVENT_LABEL, CTimeScheduleDlg::IDC_EVENT,
            CTimeScheduleDlg::IDC_EVENT_SPIN, CTimeScheduleDlg::IDC_ACTION_LABEL,
            CTimeScheduleDlg::IDC_ACTION, CTimeScheduleDlg::IDC_ACTION_SPIN,
            CTimeScheduleDlg::IDC_TIME_LABEL, CTimeScheduleDlg::IDC_HOUR,
            CTimeScheduleDlg::IDC_HOUR_SPIN, CTimeScheduleDlg::IDC_MINUTE,
            CTimeScheduleDlg::IDC_MINUTE_SPIN},
           {CTimeScheduleDlg::IDC_SET_TIME}}}},
        Of<CInitialSetupDlg>("CInitialSetupDlg"),
        Of<CActiveAlarmsDlg>("CActiveAlarmsDlg"),
        Of<CAlarmSelectDlg>("CAlarmSelectDlg"),
        Of<CAlarmSiteSetupDlg>("CAlarmSiteSetupDlg"),
        Of<CAuxButtonFunctionDlg>("CAuxButtonFunctionDlg"),
        Of<CAuxSiteSetupDlg>("CAuxSiteSetupDlg"),
        Of<CDomeSetupDlg>("CDomeSetupDlg"),
        Of<CFixedCameraSetupDlg>("CFixedCameraSetupDlg"),
        Of<CMuxSetupDlg>("CMuxSetupDlg"),
        Of<CPresetIconDlg>("CPresetIconDlg"),
        Of<CReceiverSetupDlg>("CReceiverSetupDlg"),
        Of<CAlarmResponsesDlg>("CAlarmResponsesDlg"),
        Of<CFunctionDescriptionDlg>("CFunctionDescriptionDlg"),
        Of<CMacroDlg>("CMacroDlg"),
        {"CSwitcherDlg", []() -> const DialogTemplate& { return CSwitcherDlg::Template(); }, true},
        Of<CUnivMuxDataPage>("CUnivMuxDataPage"),
        Of<CUnivMuxMenuPage>("CUnivMuxMenuPage"),
        Of<CEditUserDlg>("CEditUserDlg"),
        Of<CGrantPrivilegesDlg>("CGrantPrivilegesDlg"),
        Of<CNewUserDlg>("CNewUserDlg"),
        Of<CSecurityLevelDlg>("CSecurityLevelDlg"),
        Of<CUsersDlg>("CUsersDlg"),
        Of<CBrightnessDlg>("CBrightnessDlg"),
        Of<CCaptureControlsDlg>("CCaptureControlsDlg"),
        Of<CBreachNotice>("CBreachNotice"),
        Of<CDomeBar>("CDomeBar"),
        Of<CTopBar>("CTopBar"),
        Of<CPresetPanel>("CPresetPanel"),
        Made<mor::logsorter::CFilterText>("CFilterText"),
        Made<mor::logsorter::CFilterRange>("CFilterRange"),
    };
    return cases;
}

// The text a control shows: its mnemonic signs are not shown where they are taken as such.
QString ShownText(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
        }
        shown += text[i];
    }
    return shown;
}

struct Built {
    QWidget* widget;
    const DialogControl* control;
};

// The controls a dialog shows, each with its template entry.
std::vector<Built> ShownControls(CDialog& dialog, const DialogTemplate& t) {
    std::vector<Built> shown;
    size_t entry = 0;
    for (const auto& control : dialog.Impl().m_controls) {
        QWidget* w = mor::afx::WindowWidget(control.get());
        while (entry < t.controls.size() &&
               static_cast<int>(t.controls[entry].id) != control->GetDlgCtrlID() &&
               !(control->GetDlgCtrlID() == -1 && t.controls[entry].id == IDC_STATIC)) {
            ++entry;
        }
        if (w && !w->isHidden() && entry < t.controls.size()) {
            shown.push_back({w, &t.controls[entry]});
        }
        ++entry;
    }
    return shown;
}

// Why a control's text does not fit it, or empty.
std::string Clipped(QWidget* w) {
    const QFontMetrics metrics = w->fontMetrics();
    auto wide = [&](const QString& text) { return metrics.horizontalAdvance(ShownText(text)); };
    int needed = 0;
    QString text;
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
        text = group->title();
        needed = wide(text) + 12;
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        text = static_cast<QAbstractButton*>(w)->text();
        const QStyle* style = w->style();
        needed = wide(text) + style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
                 style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
        text = button->text();
        needed = text.trimmed().isEmpty() || !button->icon().isNull() ? 0 : wide(text) + 6;
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        text = label->text();
        if (text.trimmed().isEmpty() || label->pixmap().isNull() == false) {
            return {};
        }
        if (label->wordWrap()) {
            // Wrapped: the lines fit its height, and no word is wider than it.
            const int high =
                metrics
                    .boundingRect(QRect(0, 0, w->width(), 1000), Qt::TextWordWrap, ShownText(text))
                    .height();
            // A line's own leading below the text may be cut; a line of text may not.
            if (high > w->height() + metrics.lineSpacing() / 2) {
                return mor::afx::FromQt(text) +
                       mor::Format(": %d lines high in %d", high, w->height());
            }
            for (const QString& word : ShownText(text).split(' ', Qt::SkipEmptyParts)) {
                needed = std::max(needed, metrics.horizontalAdvance(word));
            }
        } else {
            needed = wide(text);
        }
    } else {
        return {};
    }
    if (needed > w->width()) {
        return mor::afx::FromQt(text) + mor::Format(": needs %d, has %d", needed, w->width());
    }
    return {};
}

bool Frames(const Built& b) {
    // Group boxes and frames stand around other controls.
    return b.control->kind == &mor::afx::kGroupBoxKind ||
           (b.control->kind == &mor::afx::kStaticKind &&
            ((b.control->style & SS_TYPEMASK) == SS_BLACKFRAME ||
             (b.control->style & SS_SUNKEN))) ||
           b.control->kind == &mor::afx::kPictureKind;
}

// The band a group box's caption takes at its top: a line of text in its font. A control in
// it stands on the caption or on the frame's top line drawn through the caption's middle.
QRect CaptionBand(const QGroupBox* group) {
    if (group->title().isEmpty()) {
        return {};
    }
    const QRect box = group->geometry();
    return QRect(box.left(), box.top(), box.width(), group->fontMetrics().height());
}

// A list shows no scroll bar it was not made with: a one-row list beside its spin button shows
// no arrows of its own, and no list scrolls sideways unless its style says so.
std::string UnaskedScrollBars(const Built& b) {
    auto* list = qobject_cast<QAbstractItemView*>(b.widget);
    if (!list || b.control->kind != &mor::afx::kListBoxKind) {
        return {};
    }
    std::string unasked;
    if (!(b.control->style & WS_VSCROLL) &&
        list->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
        unasked += "vertical ";
    }
    if (!(b.control->style & WS_HSCROLL) &&
        list->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
        unasked += "horizontal ";
    }
    return unasked;
}

// Every check of a dialog as it now shows its controls.
void ExpectDrawnWhole(const Case& c, CDialog& dialog, const DialogTemplate& t) {
    QWidget* window = mor::afx::WindowWidget(&dialog);
    const std::vector<Built> shown = ShownControls(dialog, t);
    for (const Built& b : shown) {
        SCOPED_TRACE(b.control->id);
        if (auto* combo = qobject_cast<QComboBox*>(b.widget);
            combo && (b.control->style & 0x3) != CBS_SIMPLE) {
            EXPECT_LE(combo->height(), mor::afx::kComboBoxClosedHeight);
            EXPECT_LE(combo->maxVisibleItems(), 12);
        }
        if (auto* label = qobject_cast<QLabel*>(b.widget);
            label && label->text().contains('&') && !(b.control->style & SS_NOPREFIX)) {
            EXPECT_NE(label->buddy(), nullptr)
                << "\"" << mor::afx::FromQt(label->text()) << "\" shows its \"&\"";
        }
        EXPECT_EQ(Clipped(b.widget), "");
        EXPECT_EQ(UnaskedScrollBars(b), "");
        // Inside the dialog.
        EXPECT_TRUE(window->rect().contains(b.widget->geometry()))
            << mor::afx::FromQt(mor::afx::ControlText(b.widget).value_or("").c_str());
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = 0; j < shown.size(); ++j) {
            if (c.screens || i == j) {
                continue;
            }
            if (auto* group = qobject_cast<QGroupBox*>(shown[i].widget);
                group && !qobject_cast<QGroupBox*>(shown[j].widget)) {
                EXPECT_FALSE(CaptionBand(group).intersects(shown[j].widget->geometry()))
                    << "control " << shown[j].control->id << " crosses the caption band of \""
                    << mor::afx::FromQt(group->title()) << "\"";
            }
            if (j < i || Frames(shown[i]) || Frames(shown[j])) {
                continue;
            }
            EXPECT_FALSE(shown[i].widget->geometry().intersects(shown[j].widget->geometry()))
                << "controls " << shown[i].control->id << " and " << shown[j].control->id
                << " overlap";
        }
    }
}

class TemplateLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { mor::afx::test::EnsureQtApp(); }
};

TEST_F(TemplateLayoutTest, EveryDialogIsDrawnAsItsTemplateMeansIt) {
    const std::filesystem::path pictures = std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "dialogs";
    std::filesystem::create_directories(pictures);
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const DialogTemplate& t = c.get();
        CDialog dialog(t);
        ASSERT_TRUE(dialog.Create(nullptr));
        QWidget* window = mor::afx::WindowWidget(&dialog);
        ASSERT_NE(window, nullptr);
        mor::afx::test::Pump();
        ExpectDrawnWhole(c, dialog, t);
        for (const Screen& state : c.states) {
            SCOPED_TRACE(state.name);
            for (UINT id : state.shown) {
                ASSERT_NE(dialog.GetDlgItem(static_cast<int>(id)), nullptr) << id;
                dialog.GetDlgItem(static_cast<int>(id))->ShowWindow(SW_SHOW);
            }
            for (UINT id : state.hidden) {
                dialog.GetDlgItem(static_cast<int>(id))->ShowWindow(SW_HIDE);
            }
            mor::afx::test::Pump();
            ExpectDrawnWhole(c, dialog, t);
            const std::filesystem::path file =
                pictures / (std::string(c.name) + " " + state.name + ".png");
            EXPECT_TRUE(window->grab().save(QString::fromStdString(file.string())));
            for (UINT id : state.shown) {
                dialog.GetDlgItem(static_cast<int>(id))->ShowWindow(SW_HIDE);
            }
            for (UINT id : state.hidden) {
                dialog.GetDlgItem(static_cast<int>(id))->ShowWindow(SW_SHOW);
            }
        }
        const std::filesystem::path file = pictures / (std::string(c.name) + ".png");
        EXPECT_TRUE(window->grab().save(QString::fromStdString(file.string())));
        dialog.DestroyWindow();
    }
}

// A caption the dialog sets as it opens fits the window's title bar beside its buttons: a window
// manager cuts a longer one short ("*ALAR...arm 1").
TEST_F(TemplateLayoutTest, ACaptionSetAtOpeningFitsTheTitleBar) {
    struct Caption {
        const char* name;
        const DialogTemplate& t;
        std::string caption;
    };
    const Caption captions[] = {
        {"the alarm pop-up of the highest alarm", CAlarmPopupDlg::Template(),
         std::string(CAlarmPopupDlg::kCaptionPrefix) + "Access 512"},
    };
    // A title bar's text is bold, a size up from the dialog's; its icon, close button and
    // margins take the rest.
    QFont title = QApplication::font();
    title.setPointSize(std::max(title.pointSize(), 9) + 1);
    title.setBold(true);
    constexpr int kTitleBarButtonsAndMargins = 90;
    for (const Caption& c : captions) {
        SCOPED_TRACE(c.name);
        const int wide = QFontMetrics(title).horizontalAdvance(QString::fromStdString(c.caption));
        EXPECT_LE(wide + kTitleBarButtonsAndMargins, DialogUnitsToPixelsX(c.t.cx));
    }
}

// A drop-down list of many entries drops a list of at most its rows below the box.
TEST_F(TemplateLayoutTest, ALongDropDownListShowsAFewRowsBelowTheBox) {
    const DialogTemplate t{.caption = "Long list",
                           .cx = 200,
                           .cy = 120,
                           .controls = {Combo(100, {10, 10, 100, 300}, CBS_DROPDOWNLIST)}};
    CDialog dialog(t);
    ASSERT_TRUE(dialog.Create(nullptr));
    auto* combo = qobject_cast<QComboBox*>(mor::afx::WindowWidget(dialog.GetDlgItem(100)));
    ASSERT_NE(combo, nullptr);
    for (int i = 0; i < 200; ++i) {
        combo->addItem(QString::number(i));
    }
    combo->setCurrentIndex(150);
    EXPECT_EQ(combo->height(), mor::afx::kComboBoxClosedHeight);
    EXPECT_EQ(combo->maxVisibleItems(), 12);
    combo->showPopup();
    mor::afx::test::Pump();
    QWidget* popup = combo->view()->window();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_LT(popup->height(), 13 * (combo->fontMetrics().height() + 8));
    // Below the box, not over it.
    EXPECT_GE(popup->geometry().top(), combo->mapToGlobal(QPoint(0, combo->height())).y() - 2);
    combo->hidePopup();
    dialog.DestroyWindow();
}

} // namespace
