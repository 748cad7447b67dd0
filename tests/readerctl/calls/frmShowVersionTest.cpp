// The version window offscreen: the fields as the unit's record gives them, each check box
// following its flag, and OK closing it until the next fill.
#include "afx/AfxTestSupport.h"

#include "platform/afx/qt/AfxQt.h"
#include "platform/afx/qt/Controls.h"
#include "readerctl/calls/frmShowVersion.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

using namespace mor::readerctl;

namespace {

// The room a one-line box leaves its text, in pixels: its contents less the box's own margin
// (2 pixels a side in Qt's line edit) and any text margins.
int TextRoom(const QLineEdit& box) {
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.rect = box.rect();
    option.lineWidth =
        box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box) : 0;
    const QRect contents = box.style()->subElementRect(QStyle::SE_LineEditContents, &option, &box);
    const QMargins margins = box.textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * 2;
}

} // namespace

TEST(frmShowVersion, FieldsAndFlagsFollowTheRecord) {
    mor::afx::test::EnsureQtApp();
    frmShowVersion window;
    ConnectionRecordData unit;
    unit.SerialNo = "SN-0042";
    unit.VehicleID = "VAN 7";
    unit.MACAddr = "00:11:22:33:44:55";
    unit.PPCVersion = "2.1.4";
    unit.DiskCapacity = "80 GB";
    unit.FPGAVersion = 0;
    unit.IO_CodeVersion = 259;
    unit.IO_MenuVersion = 40000; // a 16-bit signed value
    unit.Audio = 1;
    unit.PAL = 1;
    window.SetDisplayInfo(unit, "B-77");
    ASSERT_TRUE(window.Loaded());
    EXPECT_FALSE(window.IsWindowVisible());
    EXPECT_EQ(window.BadgeId(), "B-77");
    const std::pair<const char*, const char*> fields[] = {
        {"txtSerialNo", "SN-0042"},   {"txtVehicleID", "VAN 7"},    {"txtMAC", "00:11:22:33:44:55"},
        {"txtPPCVersion", "2.1.4"},   {"txtMenuVersion", "-25536"}, {"txtFPGAVersion", "0"},
        {"txtDiskCapacity", "80 GB"}, {"txtCodeVersion", "259"},
    };
    for (const auto& [name, text] : fields) {
        EXPECT_EQ(window.FieldText(name), text) << name;
    }
    EXPECT_EQ(window.FieldText("lblVehicleID"), "Vehicle ID:");
    EXPECT_TRUE(window.ButtonValue("chkAudio"));
    EXPECT_TRUE(window.ButtonValue("chkPAL"));
    // A unit without sound or PAL clears the boxes the last one ticked.
    ConnectionRecordData quiet = unit;
    quiet.Audio = 0;
    quiet.PAL = 0;
    window.InitDisplayInfo(quiet);
    EXPECT_FALSE(window.ButtonValue("chkAudio"));
    EXPECT_FALSE(window.ButtonValue("chkPAL"));
    window.InitDisplayInfo(unit);
    window.Show();
    EXPECT_TRUE(window.SaveScreenshot(
        (std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "version-info.png").string()));
    // OK closes it; the next fill makes it again.
    window.onControlClick("cmdOK", -1);
    EXPECT_FALSE(window.Loaded());
    window.InitDisplayInfo(quiet);
    EXPECT_TRUE(window.Loaded());
    EXPECT_EQ(window.FieldText("txtSerialNo"), "SN-0042");
    window.Unload();
}

// The window as the operator meets it: no minimise or maximise box, and Esc presses OK.
TEST(frmShowVersion, EscPressesOkAndTheWindowCannotBeMinimisedOrMaximised) {
    mor::afx::test::EnsureQtApp();
    frmShowVersion window;
    window.InitDisplayInfo(ConnectionRecordData{});
    window.Show();
    ASSERT_TRUE(window.Loaded());
    EXPECT_EQ(window.GetStyle() & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
    CWnd* ok = window.Control("cmdOK");
    ASSERT_NE(ok, nullptr);
    window.SetActiveWindow();
    ok->SetFocus();
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return CWnd::GetFocus() == ok; }));
    QTest::keyClick(mor::afx::WindowWidget(ok), Qt::Key_Escape);
    mor::afx::test::Pump();
    EXPECT_FALSE(window.Loaded());
}

// Each box holds the widest value it is given, in its own font: the text reads back whole and
// fits the room the box leaves it, so no digit is scrolled out of sight ("40.0 GB" read as
// "0.0 GB"); each label shows whole beside its box.
TEST(frmShowVersion, EveryValueShowsWholeInItsBox) {
    mor::afx::test::EnsureQtApp();
    frmShowVersion window;
    ConnectionRecordData unit;
    unit.SerialNo = "SN-0042-7777";
    unit.VehicleID = "VAN 7 NORTH DEPOT";
    unit.MACAddr = "00:1B:2C:3D:4E:5F";
    unit.PPCVersion = "255.99";     // the unit's two version bytes
    unit.DiskCapacity = "255.9 GB"; // its capacity bytes; "40.0 GB" is the usual
    unit.FPGAVersion = -32768;      // the widest 16-bit values
    unit.IO_CodeVersion = -32768;
    unit.IO_MenuVersion = -32768;
    window.InitDisplayInfo(unit);
    window.Show();
    ASSERT_TRUE(mor::afx::test::PumpUntil([&] { return window.IsWindowVisible(); }));
    const std::pair<const char*, std::string> fields[] = {
        {"txtSerialNo", unit.SerialNo},
        {"txtVehicleID", unit.VehicleID},
        {"txtMAC", unit.MACAddr},
        {"txtPPCVersion", unit.PPCVersion},
        {"txtMenuVersion", "-32768"},
        {"txtFPGAVersion", "-32768"},
        {"txtDiskCapacity", unit.DiskCapacity},
        {"txtCodeVersion", "-32768"},
    };
    for (const auto& [name, text] : fields) {
        SCOPED_TRACE(name);
        EXPECT_EQ(window.FieldText(name), text);
        auto* box = qobject_cast<QLineEdit*>(mor::afx::WindowWidget(window.Control(name)));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text().toStdString(), text);
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), TextRoom(*box))
            << "\"" << text << "\" in " << box->width() << " pixels";
    }
    for (const char* name :
         {"lblSerialNo", "lblVehicleID", "lblMAC", "lblPPCVersion", "lblMenuVersion",
          "lblFPGAVersion", "lblDiskCapacity", "lblCodeVersion"}) {
        SCOPED_TRACE(name);
        auto* label = qobject_cast<QLabel*>(mor::afx::WindowWidget(window.Control(name)));
        ASSERT_NE(label, nullptr);
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
            << label->text().toStdString();
    }
    // Inside the window, none over another.
    QWidget* form = mor::afx::WindowWidget(&window);
    const QList<QWidget*> shown = form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : shown) {
        EXPECT_TRUE(form->rect().contains(w->geometry())) << w->objectName().toStdString();
        for (QWidget* other : shown) {
            if (other != w && !w->isHidden() && !other->isHidden()) {
                EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                    << mor::afx::ControlText(w).value_or("") << " over "
                    << mor::afx::ControlText(other).value_or("");
            }
        }
    }
    EXPECT_TRUE(window.SaveScreenshot(
        (std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "version-info-widest.png").string()));
    window.Unload();
}
