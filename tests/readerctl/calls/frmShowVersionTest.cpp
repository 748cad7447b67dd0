// The version window offscreen: the fields as the unit's record gives them, each check box
// following its flag, and OK closing it until the next fill.
#include "afx/AfxTestSupport.h"

#include "platform/afx/qt/AfxQt.h"
#include "readerctl/calls/frmShowVersion.h"

#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

using namespace mor::readerctl;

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
