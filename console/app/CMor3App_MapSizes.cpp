// "Test Map Sizes": the map area holds a picture of at most 629 by 503 pixels; a map whose
// default picture fills the whole area is too large only on a 480-line screen.

#include "console/app/CMor3App.h"

#include "console/document/CLocatorDoc.h"
#include "console/site/CPlan.h"
#include "platform/afx/DisplayInfo.h"
#include "platform/imaging/Picture.h"
#include "platform/win/WinPath.h"

#include <cstdio>
#include <ctime>

namespace {

// Walks the plans of the open document and adds a line to its event list for each map that is too
// large. A map without a picture of its own is judged by the screen height alone; for the others
// the picture is loaded from the graphics folder and measured. A picture that cannot be loaded is
// reported as an activity, and the walk goes on with the next map.
constexpr int kMaxWidth = 629;
constexpr int kMaxHeight = 503;
constexpr int kSmallScreenHeight = 480;

} // namespace

void CMor3App::OnTestMapSizes() {
    CLocatorDoc* doc = GetLocatorDoc();
    if (!doc) {
        return;
    }
    const int screenHeight = mor::afx::CurrentDisplay().screenHeight;
    for (const auto& [key, object] : doc->m_Plans) {
        // An entry that is not a CPlan gives null here and is passed over.
        auto* map = dynamic_cast<CPlan*>(object);
        if (!map) {
            continue;
        }
        const std::string& picture = map->m_String1;
        if (picture.empty() || picture == "Default") {
            if (map->m_Word3 == 1 && screenHeight == kSmallScreenHeight) {
                doc->AddToEventList(map->m_String2 + "\tMap Too Large, 603 by 478");
            }
            continue;
        }
        mor::imaging::Picture image;
        mor::Result<std::filesystem::path> file =
            mor::win::ToNativePath(m_strGraphicsFolder + picture);
        if (!file || !image.Load(file.value())) {
            AddActivity("Error In Graphic File " + picture, std::time(nullptr));
            continue;
        }
        const CSize size = image.GetSize();
        // The limits themselves still fit: 629 by 503 passes, 630 by 503 is listed.
        if (size.cy > kMaxHeight || size.cx > kMaxWidth) {
            char dimensions[32];
            std::snprintf(dimensions, sizeof dimensions, "%3u by %3u",
                          static_cast<unsigned>(size.cx), static_cast<unsigned>(size.cy));
            doc->AddToEventList(map->m_String2 + "\tMap Too Large, " + dimensions);
        }
        image.Free();
    }
}
