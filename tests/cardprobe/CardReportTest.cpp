// The report's lines and their y positions, from the simulated FlashPoint setting and the fake
// card libraries; the DirectX line through the probe's seam.

#include "CardprobeTestSupport.h"

namespace cardprobe::test {
namespace {

// A single space, not an empty string: an unfilled slot reads as "" and takes no line, whereas the
// blank line has to take up its own position.
constexpr const char* kBlank = " ";
constexpr const char* kNotDetected = "Flashpoint card not detected";
constexpr const char* kOtherOrNone = "Select 'Other or None' during install";
constexpr const char* kDirectX8 = "DirectX 8 or better installed";
constexpr const char* kDirectXNeeded =
    "DirectX 8 or better is required with DirectX compatible card";

// Positions start at 19 and grow by 25 per line, so the fifth is at 19 + 4 * 25 = 119. The first
// test also uses this list to recognise the cases in which DirectX must be asked.
const Lines kNoCardWithDirectX8 = {
    {kBlank, 19}, {kNotDetected, 44}, {kOtherOrNone, 69}, {kDirectX8, 94}, {kDirectXNeeded, 119}};

class CardReportTest : public CardprobeTest {};

// Runs the whole report for each mix of cards and compares every line with its position, then
// checks whether the DirectX lookup was used.
TEST_F(CardReportTest, EachCaseGivesItsLinesAndAdvice) {
    struct Case {
        const char* name;
        const char* present;
        // nullptr stands for a model that the case does not set.
        const char* model3D;
        const char* modelVga;
        std::vector<FakeCard> fakes;
        Lines lines;
    };
    // Empty slots leave no gap: the next filled one takes the next position, as with the 3D Pro,
    // whose advice sits at 69 right after the blank at 44. Lines follow slot order, not the order
    // in which the fakes are listed, so in the last case Intrigue comes before XPress. More than
    // one card replaces the install advice with the two "Unable to determine" lines, and the ten
    // lines of the last case end at 19 + 9 * 25 = 244.
    const Case cases[] = {
        {"no card: the DirectX lines follow the blank",
         "none",
         nullptr,
         nullptr,
         {},
         kNoCardWithDirectX8},
        {"FlashPoint 128 2MB only",
         "VGA card",
         nullptr,
         "128 2MB",
         {},
         {{"FlashPoint 128 - 2MB Memory (3070)", 19},
          {kBlank, 44},
          {"Select Flashpoint 128 during install.", 69}}},
        {"FlashPoint 3D Pro only: the first advice slot stays empty",
         "3D card",
         "Pro",
         nullptr,
         {},
         {{"FlashPoint 3D Pro (3254 or 3264)", 19},
          {kBlank, 44},
          {"Select Flashpoint 3D during install.", 69}}},
        {"FlashPoint 128 and 3D: cannot tell which",
         "both",
         "Lite",
         "128 4MB",
         {},
         {{"FlashPoint 128 - 4MB Memory (3075)", 19},
          {"FlashPoint 3D Lite (3250 or 3260)", 44},
          {kBlank, 69},
          {"Unable to determine which card is installed. Verify using the", 94},
          {"Device Manager in the Control Panel, System folder.", 119}}},
        {"XPress only: no advice and no DirectX line",
         "none",
         nullptr,
         nullptr,
         {{"MOR_FAKE_XPRESS", "0x800"}},
         {{"XPress Pro (Part Number 3320)", 19}, {kBlank, 44}}},
        {"FlashBus MV without a model bit gives no line",
         "none",
         nullptr,
         nullptr,
         {{"MOR_FAKE_FBUS32", "0x0"}},
         kNoCardWithDirectX8},
        {"Intrigue with an unknown model gives no line",
         "none",
         nullptr,
         nullptr,
         {{"MOR_FAKE_INTRIGUE", "7"}},
         kNoCardWithDirectX8},
        {"two other cards: cannot tell which",
         "none",
         nullptr,
         nullptr,
         {{"MOR_FAKE_FBUSMX", "0x20"}, {"MOR_FAKE_LIGHTNING", "1"}},
         {{"FlashBus MX 132 (Part Number 3140)", 19},
          {"XPress Lightning", 44},
          {kBlank, 69},
          {"Unable to determine which card is installed. Verify using the", 94},
          {"Device Manager in the Control Panel, System folder.", 119}}},
        {"every card at once, in slot order",
         "both",
         "Plus",
         "ISA",
         {{"MOR_FAKE_XPRESS", "0x02"},
          {"MOR_FAKE_FBUSMX", "0"},
          {"MOR_FAKE_FBUS32", "0x120"},
          {"MOR_FAKE_INTRIGUE", "2"},
          {"MOR_FAKE_LIGHTNING", "1"}},
         {{"FlashPoint ISA - 2 MB Memory (3020)", 19},
          {"FlashPoint Intrigue Pro (Part Number 3120)", 44},
          {"FlashPoint 3D Plus (3252 or 3262)", 69},
          {"FlashBus MV Plus (Part Number 3046)", 94},
          {"FlashBus MX 332 (Part Number 3142)", 119},
          {"XPress Lite (Part Number 3315)", 144},
          {"XPress Lightning", 169},
          {kBlank, 194},
          {"Unable to determine which card is installed. Verify using the", 219},
          {"Device Manager in the Control Panel, System folder.", 244}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comes before SetCard, so the setting is written to a registry that no earlier case has
        // touched.
        UseFreshRegistry();
        SetCard(c.present, c.model3D, c.modelVga);
        UseFakes(c.fakes);
        int directXCalls = 0;
        CCardReport report;
        // The function passed in replaces the real DirectX lookup, which makes the answer
        // independent of the machine and lets the calls be counted.
        report.Make([&] {
            ++directXCalls;
            return 0x800;
        });
        EXPECT_EQ(AsPairs(report.Lines()), c.lines);
        // DirectX is asked only when no card was found.
        EXPECT_EQ(directXCalls, c.lines == kNoCardWithDirectX8 ? 1 : 0);
    }
}

// Fakes one card at a time and checks that its text lands in its own slot and nowhere else.
TEST_F(CardReportTest, EachFakeModelFillsItsSlot) {
    struct Case {
        const char* name;
        FakeCard fake;
        int slot;
        const char* text;
    };
    // The values are bit masks for XPress, MX and MV, but plain model numbers for Intrigue. 0x802
    // has both XPress bits set and shows that 0x800 wins over 0x02; 0x120 is 0x100 and 0x20
    // together, which makes an MV Plus where either bit alone means Pro or Lite.
    const Case cases[] = {
        {"XPress bit 0x800 is a Pro whatever bit 0x02",
         {"MOR_FAKE_XPRESS", "0x802"},
         17,
         "XPress Pro (Part Number 3320)"},
        {"XPress without 0x02 is a Plus",
         {"MOR_FAKE_XPRESS", "0"},
         18,
         "XPress Plus (Part Number 3310)"},
        {"XPress with 0x02 is a Lite",
         {"MOR_FAKE_XPRESS", "0x02"},
         19,
         "XPress Lite (Part Number 3315)"},
        {"MX bit 0x20 is a 132",
         {"MOR_FAKE_FBUSMX", "0x20"},
         14,
         "FlashBus MX 132 (Part Number 3140)"},
        {"MX without 0x20 is a 332",
         {"MOR_FAKE_FBUSMX", "0x100"},
         16,
         "FlashBus MX 332 (Part Number 3142)"},
        {"MV 0x100 alone is a Pro",
         {"MOR_FAKE_FBUS32", "0x100"},
         11,
         "FlashBus MV Pro (Part Number 3045)"},
        {"MV 0x100 and 0x20 is a Plus",
         {"MOR_FAKE_FBUS32", "0x120"},
         12,
         "FlashBus MV Plus (Part Number 3046)"},
        {"MV 0x20 alone is a Lite",
         {"MOR_FAKE_FBUS32", "0x20"},
         13,
         "FlashBus MV Lite (Part Number 3047)"},
        {"Intrigue 2 is a Pro",
         {"MOR_FAKE_INTRIGUE", "2"},
         5,
         "FlashPoint Intrigue Pro (Part Number 3120)"},
        {"Intrigue 1 is a Plus",
         {"MOR_FAKE_INTRIGUE", "1"},
         6,
         "FlashPoint Intrigue Plus (Part Number 3110)"},
        {"Intrigue 0 is a Lite",
         {"MOR_FAKE_INTRIGUE", "0"},
         7,
         "FlashPoint Intrigue Lite (Part Number 3115)"},
        {"Lightning located", {"MOR_FAKE_LIGHTNING", "1"}, 20, "XPress Lightning"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the previous case's fake rather than adding to it; otherwise the earlier card's
        // slot would still be filled and the loop below would fail.
        UseFakes({c.fake});
        CCardReport report;
        report.Make([] { return 0; });
        // Covers slots 0 to 20, where the card lines lie. Later slots hold other lines, such as
        // DirectX in slot 24, and are left out because the report fills some of them for a found
        // card too.
        for (int slot = 0; slot < 21; ++slot) {
            // An unfilled slot must give an empty string, not a null pointer, since EXPECT_STREQ
            // treats the two as different.
            EXPECT_STREQ(report.Slot(slot), slot == c.slot ? c.text : "") << "slot " << slot;
        }
    }
}

// Calls the probes directly, without Make, so their return values are seen rather than the lines
// they lead to.
TEST_F(CardReportTest, ProbesAnswerMinusOneWithoutTheirCard) {
    CCardReport report;
    EXPECT_EQ(report.ProbeXPressCard(), -1);
    EXPECT_EQ(report.ProbeFlashBusMXCard(), -1);
    EXPECT_EQ(report.ProbeFlashBusMVCard(), -1);
    EXPECT_EQ(report.ProbeFlashPoint3DCard(), -1);
    EXPECT_EQ(report.ProbeFlashPointVgaCard(), -1);
    EXPECT_EQ(report.ProbeIntrigueCard(), -1);
    EXPECT_EQ(report.ProbeLightningCard(), -1);

    // An MV card without a model bit was located, yet gives no line and answers -1.
    UseFakes({{"MOR_FAKE_FBUS32", "0"}, {"MOR_FAKE_XPRESS", "0"}});
    EXPECT_EQ(report.ProbeFlashBusMVCard(), -1);
    // 0 is a real answer here, from a card with no bits set, which the report shows as an XPress
    // Plus. Callers have to compare with -1 and must not take 0 for "not found".
    EXPECT_EQ(report.ProbeXPressCard(), 0);
}

TEST_F(CardReportTest, DirectXLineSaysTheVersionCode) {
    struct Case {
        int version;
        const char* text;
    };
    // The high byte is the major version and the low byte the minor one, so 0x601 reads as 6.1. A
    // code without a text of its own, such as 0x400 or the negative -1, falls to the "Unknown
    // version" line.
    const Case cases[] = {
        {0, "No DirectX installed"},
        {0x100, "DirectX 1 installed"},
        {0x200, "DirectX 2 installed"},
        {0x300, "DirectX 3 installed"},
        {0x500, "DirectX 5 installed"},
        {0x600, "DirectX 6 installed"},
        {0x601, "DirectX 6.1 installed"},
        {0x700, "DirectX 7"},
        {0x800, "DirectX 8 or better installed"},
        {0x400, "Unknown version of DirectX installed."},
        {-1, "Unknown version of DirectX installed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CCardReport report;
        // No card is faked in this test, because a found card would keep the report from asking
        // for the version.
        report.Make([&] { return c.version; });
        EXPECT_STREQ(report.Slot(24), c.text);
        // The code is kept as it was returned, even when its text is "Unknown version".
        EXPECT_EQ(report.DirectXVersion(), c.version);
        const Lines lines = AsPairs(report.Lines());
        // Stops the test on a wrong count, so that the index below stays in range. The requirement
        // line follows whatever version was found, which is why there are five lines each time.
        ASSERT_EQ(lines.size(), 5u);
        // Fourth line, after the blank and the two no-card lines: 19 + 3 * 25 = 94.
        EXPECT_EQ(lines[3], (std::pair<std::string, int>(c.text, 94)));
    }
}

} // namespace
} // namespace cardprobe::test
