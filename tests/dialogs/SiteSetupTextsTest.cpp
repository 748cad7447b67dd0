// The texts the site setup dialogs share: the auxiliary button captions with their label codes,
// and the title filter that turns a description into what the monitors can show.

#include "console/dialogs/common/AuxFunctionLabels.h"
#include "console/dialogs/common/TitleFilter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(AuxFunctionLabelsTest, ThirtySevenCaptionsFromDefaultToAuxEight) {
    // The size is asserted first because the loop below reads up to entry 29 + 7 = 36, which a
    // shorter table would not have.
    ASSERT_EQ(AuxFunctionLabels.size(), 37u);
    EXPECT_STREQ(AuxFunctionLabels.front(), "Default");
    EXPECT_STREQ(AuxFunctionLabels.back(), "Aux. 8");
    // The dialog bar's captions of buttons without records: entry 29 + n is "Aux. n+1".
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(AuxFunctionLabels[static_cast<size_t>(kFirstDefaultCaption + n)],
                  "Aux. " + std::to_string(n + 1));
    }
}

TEST(AuxFunctionLabelsTest, EachLabelStoresItsCode) {
    struct Case {
        const char* label;
        int button;
        // Empty for a caption that has no code to store. In the cases below the button counts for
        // Default, where button 5 gives 5, but not for Inner, which gives 43 on button 7.
        std::optional<uint16_t> code;
    };
    const Case cases[] = {
        {"Default", 0, 0},
        {"Default", 5, 5},
        {"Badge", 3, 11},
        {"I-Manual", 0, 22},
        {"I-Open", 0, 42},
        {"Inner", 7, 43},
        {"Intns. Off", 0, 23},
        {"Wiper", 0, 36},
        {"Aux. 1", 0, 37},
        {"Aux. 5", 0, 41},
        {"Aux. 6", 0, std::nullopt},
        {"Aux. 7", 2, std::nullopt},
        {"Aux. 8", 7, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int index = -1;
        // Captions are matched by text. A missing one leaves -1, and the assertion then ends the
        // test before AuxLabelCode is asked.
        for (size_t i = 0; i < AuxFunctionLabels.size(); ++i) {
            if (std::string(AuxFunctionLabels[i]) == c.label) {
                index = static_cast<int>(i);
            }
        }
        ASSERT_GE(index, 0);
        EXPECT_EQ(AuxLabelCode(index, c.button), c.code);
    }
    // One step outside either end of the valid range 0 to 36 gives no code.
    EXPECT_EQ(AuxLabelCode(-1, 0), std::nullopt);
    EXPECT_EQ(AuxLabelCode(37, 0), std::nullopt);
}

TEST(TitleFilterTest, KeepsWhatTheMonitorsShowAndCutsAtThirteen) {
    struct Case {
        std::string text;
        size_t length;
        std::string title;
    };
    // A sign that cannot be shown becomes Z and keeps its place. The cut at thirteen holds even
    // with a length of 99: "Door #2 (west)" has fourteen characters, so its closing bracket is
    // lost.
    const Case cases[] = {
        {"Door #2 (west)", 99, "Door Z2 Zwest"},
        {"Gate, 1-2./:;<>?", 99, "Gate, 1-2./:;"},
        {"a_b=c@d[e]", 99, "aZbZcZdZeZ"},
        {"Caf\xe9 \x7f\x01", 99, "CafZ ZZ"},
        {"Lobby entrance east", 99, "Lobby entranc"},
        {"Lobby", 3, "Lob"},
        {"", 99, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TitleFilter(c.text, c.length), c.title);
    }
}

} // namespace
