// The query of a recording database search, against texts written out by hand.

#include "readerctl/database/RecordStreamQuery.h"

#include <gtest/gtest.h>

using namespace mor::readerctl;

// Mask bit n stands for the stored camera number n, so 0x0009 gives 0 and 3, which are cameras 1
// and 4. Bit 0 of SearchMask32 gives 16.
TEST(RecordStreamQueryTest, CamerasOfTheMasksAndTheTimeRange) {
    struct Case {
        const char* name;
        SearchParameters search;
        const char* query;
    } cases[] = {
        {"alarm cameras 1 and 4",
         {.SearchStartTime = 100, .SearchStopTime = 200, .SearchMask16 = 0x0009},
         "Select * from RecordStream where ( [Camera Number] = 0 or [Camera Number] = 3 ) and ( "
         "Time >= 100 and time<=200)"},
        {"no cameras: every record in the range",
         {.SearchStartTime = 100, .SearchStopTime = 200},
         "Select * from RecordStream where (Time >= 100 and time<=200)"},
        {"a camera in two masks is named twice, cameras 17-32 after 1-16",
         {.SearchStartTime = 0,
          .SearchStopTime = 4'294'967'295u,
          .SearchMask16 = 0x0002,
          .EventMask16 = 0x0002,
          .SearchMask32 = 0x0001},
         "Select * from RecordStream where ( [Camera Number] = 1 or [Camera Number] = 16 or "
         "[Camera Number] = 1 ) and ( Time >= 0 and time<=4294967295)"},
        {"a text search leaves the event masks out",
         {.SearchStartTime = 5, .SearchStopTime = 6, .EventMask16 = 0x0001, .SearchText = "VOID"},
         "Select * from RecordStream where (Time >= 5 and time<=6)"},
    };
    // The whole text is compared, including spaces and the mixed "Time" and "time". The order of
    // the cameras therefore counts too: SearchMask16 first, then SearchMask32, then EventMask16.
    // In the third case that gives 1, 16, 1, with the repeated camera kept.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordStreamQueryText(c.search), c.query);
    }
}
