// The console's start-up probes and cardprobe's, run on the simulated cards for each setting.

#include "CardTestSupport.h"

namespace mor::capture::test {
namespace {

class CardProbe : public CardTest {};

// The presence text decides which probes may answer; a model text counts only when its card is
// present, so "none" with "Pro" and "ISA" still gives no card.
TEST_F(CardProbe, EachSettingGivesItsCardsAndModels) {
    const ProbeOutcome none{-1, -1};
    struct Case {
        const char* name;
        const char* present;
        const char* model3D;
        const char* modelVga;
        ProbeOutcome threeD;
        ProbeOutcome vga;
    };
    const Case cases[] = {
        {"no setting at all means no card", nullptr, nullptr, nullptr, none, none},
        {"none", "none", "Pro", "ISA", none, none},
        {"3D Plus", "3D card", "Plus", nullptr, {0, 8}, none},
        {"3D Lite", "3D card", "Lite", nullptr, {0, 9}, none},
        {"3D Pro", "3D card", "Pro", nullptr, {0, 10}, none},
        {"3D without a model is a Plus", "3D card", nullptr, nullptr, {0, 8}, none},
        {"unknown 3D model is a Plus", "3D card", "Ultra", nullptr, {0, 8}, none},
        {"VGA ISA", "VGA card", nullptr, "ISA", none, {0, 0}},
        {"VGA 128 2MB", "VGA card", nullptr, "128 2MB", none, {0, 1}},
        {"VGA Lite PCI", "VGA card", nullptr, "Lite PCI", none, {0, 2}},
        {"VGA 128 4MB", "VGA card", nullptr, "128 4MB", none, {0, 3}},
        {"VGA PCI 2MB", "VGA card", nullptr, "PCI 2MB", none, {0, 4}},
        {"VGA without a model is a 128 2MB", "VGA card", nullptr, nullptr, none, {0, 1}},
        {"both cards answer", "both", "Pro", "128 4MB", {0, 10}, {0, 3}},
        {"setting texts ignore case", "BOTH", "lite", "lite pci", {0, 9}, {0, 2}},
        {"unknown presence text means none", "yes", "Pro", "ISA", none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetCard writes nothing for a null text, so a shared store would leak values between
        // rows: "3D without a model" would find the "Pro" of the row before and give slot 10
        // instead of 8.
        UseFreshRegistry();
        SetCard(c.present, c.model3D, c.modelVga);
        EXPECT_EQ(ProbeFlashPoint3DCard(), c.threeD);
        EXPECT_EQ(ProbeFlashPointVgaCard(), c.vga);
    }
}

TEST_F(CardProbe, SettingChangedBetweenProbesIsSeen) {
    SetCard("3D card", "Lite");
    EXPECT_EQ(ProbeFlashPoint3DCard(), (ProbeOutcome{0, 9}));
    // This overwrites the presence text alone. The "Lite" model stays in the same store, so the
    // change from slot 9 to no card must come from reading the setting again.
    SetCard("none");
    EXPECT_EQ(ProbeFlashPoint3DCard(), (ProbeOutcome{-1, -1}));
}

TEST_F(CardProbe, LibraryWithoutAnEntryPointIsNoCard) {
    // The test library lacks FPV_Init; everything else would say a card is there.
    SetCard("both");
    // Both probes are given the same library in place of their defaults, and both must answer -1
    // without a slot.
    EXPECT_EQ(ProbeFlashPoint3DCard("fpnoinit32.dll"), (ProbeOutcome{-1, -1}));
    EXPECT_EQ(ProbeFlashPointVgaCard("fpnoinit32.dll"), (ProbeOutcome{-1, -1}));
}

TEST_F(CardProbe, MissingLibraryIsNoCard) {
    const ScopedEnv emptyFolder("MOR_CARD_LIBRARY_DIR", folder().string());
    // Both cards are set as present, so the missing library is the one reason left for a -1.
    SetCard("both");
    EXPECT_EQ(ProbeFlashPoint3DCard(), (ProbeOutcome{-1, -1}));
    EXPECT_EQ(ProbeFlashPointVgaCard(), (ProbeOutcome{-1, -1}));
}

} // namespace
} // namespace mor::capture::test
