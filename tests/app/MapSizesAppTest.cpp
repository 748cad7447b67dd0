// "Test Map Sizes" on the running console, with real picture files in the graphics folder.

#include "app/AppTestSupport.h"

#include "console/app/CMor3App.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CPlan.h"
#include "platform/win/WinPath.h"

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <string>

namespace mor::app::test {
namespace {

// Saves blank pictures of chosen sizes into the graphics folder, points one map at each in turn,
// runs the size check and reads the outcome from the document's event list. The list is emptied
// before each run, so a line left by an earlier picture cannot decide a later case.
class MapSizes : public AppTest {};

TEST_F(MapSizes, PicturesLargerThanTheMapAreaAreReported) {
    ASSERT_NO_FATAL_FAILURE(StartAsOperatorWithoutPort());
    CLocatorDoc* doc = app->SiteDocument();
    ASSERT_NE(doc, nullptr);
    struct Case {
        const char* file;
        int width;
        int height;
        const char* event; // empty: accepted
    };
    // The first picture exceeds the accepted 629 by 503 in width alone, the second in height alone
    // and by a single row (504 against 503), so each dimension is shown to count by itself.
    const Case cases[] = {
        {"wide.png", 640, 400, "\tMap Too Large, 640 by 400"},
        {"tall.png", 600, 504, "\tMap Too Large, 600 by 504"},
        {"fits.png", 629, 503, ""},
    };
    CPlan* map = nullptr;
    for (const auto& [key, object] : doc->m_Plans) {
        if ((map = dynamic_cast<CPlan*>(object)) && map->m_String2 != CLocatorDoc::kMonitorMapKey) {
            break;
        }
    }
    ASSERT_NE(map, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto path = mor::win::ToNativePath(app->GraphicsFolder() + c.file);
        ASSERT_TRUE(path);
        std::filesystem::create_directories(path.value().parent_path());
        QImage image(c.width, c.height, QImage::Format_RGB32);
        image.fill(Qt::white);
        ASSERT_TRUE(image.save(QString::fromStdString(path.value().string())));
        map->m_String1 = c.file;
        doc->m_EventList.clear();
        app->OnTestMapSizes();
        const bool reported = std::any_of(
            doc->m_EventList.begin(), doc->m_EventList.end(), [&](const std::string& line) {
                return line.find("Map Too Large") != std::string::npos;
            });
        // The expected line is the map's m_String2 with the event text joined on, the leading tab
        // parting the two. An accepted picture must leave no line with the words at all.
        if (*c.event) {
            EXPECT_TRUE(std::find(doc->m_EventList.begin(), doc->m_EventList.end(),
                                  map->m_String2 + c.event) != doc->m_EventList.end());
        } else {
            EXPECT_FALSE(reported);
        }
    }
}

} // namespace
} // namespace mor::app::test
