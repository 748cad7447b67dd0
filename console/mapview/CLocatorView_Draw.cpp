// The map as the operator sees it: the picture, an icon per site, the selection and the marks
// of the alarms on the shown map, and the icons that blink.

#include "console/mapview/CLocatorView.h"

#include "console/app/CMor3App.h"
#include "console/devices/AlarmState.h"
#include "console/devices/SerialSiteSnapshot.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/MapViewResources.h"
#include "console/services/CLogEntry.h"
#include "console/site/CAuxSite.h"
#include "console/site/CMonitorSite.h"
#include "console/site/CPlan.h"
#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/Resources.h"
#include "platform/win/WinPath.h"

namespace {

namespace State = mor::devices::AlarmState;

// As a monitor plan's picture name this stands for no background at all: LoadMapPicture frees the
// image and loads nothing.
constexpr const char* kDefaultPicture = "Default";
constexpr uint8_t kMonitorType = 1;
constexpr uint8_t kAuxSiteType = 12;

// A plain file name: no folder part, no drive, not "." or "..".
bool IsPictureFileName(const std::string& name) {
    // The caller appends the name to the graphics folder as it stands, so a separator or a colon
    // here would let the path lead out of that folder.
    return name.find_first_of("\\/:") == std::string::npos && name != "." && name != "..";
}

// A name from the data file as one line of the log.
std::string Printable(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        // Without the cast, bytes of 0x80 and above would be negative where char is signed and
        // would turn into question marks too; with it only control characters and 0x7F are
        // replaced.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    return out;
}

void DrawIconResource(CDC* pDC, CPoint at, UINT id) {
    pDC->DrawIcon(at, mor::afx::FindImage(mor::afx::ResourceKind::Icon, id));
}

// CollectAlarmMarks settles on at most one overlay icon and one frame for an alarm, and the two
// are chosen separately, so an alarm can show both.
enum class Overlay { None = 0, Shunted, Standby };
enum class Frame { None = 0, Acknowledged, AcknowledgedTrouble, Active, ActiveTrouble };

} // namespace

// Returns true only once the picture is loaded and placed. On failure the caller's picture stays
// as it was passed in, which is why LoadMapPicture frees it first.
bool CLocatorView::LoadPicture(mor::imaging::Picture& picture, const std::string& name,
                               bool newName) {
    CMor3App* app = GetMor3App();
    if (!app) {
        return false;
    }
    // The name comes from the data file: it names a file in the graphics folder and nothing
    // elsewhere. Logged once per name, as the view draws often.
    if (!IsPictureFileName(name)) {
        if (newName) {
            CLogEntry("Map picture refused, not a file of the graphics folder:", Printable(name));
        }
        return false;
    }
    mor::Result<std::filesystem::path> file = mor::win::ToNativePath(app->GraphicsFolder() + name);
    // A picture that cannot be loaded leaves the map without a background.
    if (!file) {
        return false;
    }
    mor::Result<void> loaded = picture.Load(file.value());
    if (!loaded) {
        if (newName) {
            CLogEntry("Map picture not loaded:", Printable(loaded.error().message));
        }
        return false;
    }
    const CSize size = picture.GetSize();
    CRect client;
    GetClientRect(&client);
    // The picture keeps its own size, with no scaling: one of 640 by 480 in a client area starting
    // at 0 gets the rectangle 0, 0, 640, 480.
    m_rcPicture = CRect(client.left, 0, client.left + size.cx, size.cy);
    picture.SetDisplayRect(m_rcPicture);
    return true;
}

// Runs at each draw and compares the wanted name with the one remembered from the last attempt.
// The monitor plan and the map have separate images and names, so switching between the two modes
// reloads neither.
void CLocatorView::LoadMapPicture() {
    CLocatorDoc* doc = GetDocument();
    CMor3App* app = GetMor3App();
    if (!doc) {
        return;
    }
    if (app && app->InMonitorPlanMode()) {
        auto* plan = dynamic_cast<CSite*>(doc->m_Plans.Get(kMonitorMapName));
        if (!plan) {
            return;
        }
        const std::string& name = plan->m_String1;
        if (name == kDefaultPicture) {
            m_MonitorMapImage.Free();
            // Clearing the remembered name makes a later return to the former picture count as a
            // change, so that it is loaded again.
            m_strMonitorPicture.clear();
            return;
        }
        if (name == m_strMonitorPicture) {
            return;
        }
        // Remembered before the load, whatever its outcome, so a picture that fails is not tried
        // again at every paint.
        m_strMonitorPicture = name;
        m_MonitorMapImage.Free();
        LoadPicture(m_MonitorMapImage, name, true);
        return;
    }
    const std::string name = doc->m_pCurrentMap ? doc->m_pCurrentMap->m_String1 : std::string();
    if (name.empty()) {
        m_MapPictureImage.Free();
        m_MapLayer.Forget();
        m_strMapPicture.clear();
        return;
    }
    if (name == m_strMapPicture) {
        // Loaded, or tried and failed: drawing loads no picture unless the name changed.
        return;
    }
    m_MapPictureImage.Free();
    m_MapLayer.Forget();
    m_strMapPicture = name;
    LoadPicture(m_MapPictureImage, name, true);
}

void CLocatorView::OnDraw(CDC* pDC) {
    CLocatorDoc* doc = GetDocument();
    CMor3App* app = GetMor3App();
    if (!doc) {
        return;
    }
    const bool monitorPlan = app && app->InMonitorPlanMode();
    // Each mode needs its own source: the monitor plan's entry among the plans, or a current map.
    // The drawing helpers below use the document without testing it and rely on the check made
    // above.
    if (monitorPlan ? doc->m_Plans.Get(kMonitorMapName) == nullptr : !doc->m_pCurrentMap) {
        return;
    }
    LoadMapPicture();
    // The list is a member reused from paint to paint; without clearing, the marks of earlier
    // paints would pile up.
    m_MapMarks.clear();
    if (monitorPlan) {
        if (m_MonitorMapImage.IsLoaded()) {
            m_MonitorMapImage.Draw(*pDC);
        }
        // Monitor icons go straight to the device context, so they must follow the picture. Only
        // the selection passes through the mark list here; alarm marks and blinking belong to the
        // map mode.
        DrawMonitorIcons(pDC);
        CollectSelection(m_MapMarks);
        m_MapLayer.DrawMarks(*pDC, m_MapMarks);
        return;
    }
    CollectSiteIcons(m_MapMarks);
    CollectSelection(m_MapMarks);
    CollectAlarmMarks(m_MapMarks);
    m_MapLayer.Paint(*pDC, m_MapPictureImage, m_MapMarks);
    // Inverting works on the pixels already there, so it has to come after the layer has been
    // painted.
    DrawBlinking(pDC);
}

void CLocatorView::DrawMonitorIcons(CDC* pDC) {
    const CLocatorDoc* doc = GetDocument();
    if (!doc->m_pCurrentList) {
        return;
    }
    for (CObject* object : *doc->m_pCurrentList) {
        auto* site = dynamic_cast<CSite*>(object);
        if (!site) {
            continue;
        }
        // The icon for leaving the monitor screen is recognised by its code, whatever the class of
        // the site. Other sites are drawn only if they are monitor sites and carry the monitor
        // type; the rest of the list is skipped.
        if (site->m_Word1 == CMonitorSite::kLeaveMonitorScreenIconCode) {
            DrawIconResource(pDC, site->m_Location, MapIcon::kSiteIconBase + site->m_Word1);
        } else if (auto* monitor = dynamic_cast<CMonitorSite*>(site);
                   monitor && site->m_Byte == kMonitorType) {
            pDC->SelectStockObject(DEVICE_DEFAULT_FONT);
            monitor->DrawIcon(pDC);
        }
    }
}

void CLocatorView::CollectSiteIcons(std::vector<MapMark>& marks) const {
    const CLocatorDoc* doc = GetDocument();
    if (!doc->m_pCurrentList) {
        return;
    }
    for (CObject* object : *doc->m_pCurrentList) {
        if (!object || !object->IsKindOf(RUNTIME_CLASS(CSite))) {
            continue;
        }
        const auto* site = static_cast<const CSite*>(object);
        const CPoint at = site->m_Location;
        if (site->m_Byte == kAuxSiteType && object->IsKindOf(RUNTIME_CLASS(CAuxSite)) &&
            mor::devices::ImageFollowsStatusContact(site->m_Word1)) {
            // The state is what lies above the low eight bits. A word of 0x0400 gives 4, the lit
            // icon with the active mark; 3 gives the lit icon alone, 2 the plain icon with the
            // mark, and other values the plain icon alone.
            const int state = static_cast<const CAuxSite*>(site)->m_Words[1] >> 8;
            const bool lit = state == 3 || state == 4;
            marks.push_back(MapMark::Icon(
                at, (lit ? MapIcon::kLitAuxIconBase : MapIcon::kSiteIconBase) + site->m_Word1));
            if (state == 4 || state == 2) {
                marks.push_back(MapMark::Icon(at, MapIcon::kAuxActiveMark));
            }
            continue;
        }
        marks.push_back(MapMark::Icon(at, MapIcon::kSiteIconBase + site->m_Word1));
    }
}

void CLocatorView::CollectSelection(std::vector<MapMark>& marks) const {
    const CLocatorDoc* doc = GetDocument();
    if (!m_pSelectedSite || !doc->m_pCurrentMap || !OnCurrentMap(m_pSelectedSite)) {
        return;
    }
    // The site must also be found, by pointer, in the current map's own list before a frame is
    // drawn for it.
    bool listed = false;
    for (CObject* object : doc->m_pCurrentMap->m_SiteList) {
        listed = listed || object == m_pSelectedSite;
    }
    if (!listed) {
        return;
    }
    CRect rect = m_pSelectedSite->GetBoundingRect();
    rect.DeflateRect(1, 1);
    marks.push_back(MapMark::Frame(rect, MapPen::Selection));
}

// Finds the site that shows an alarm point: first the alarm sites, then the auxiliary sites mapped
// to that alarm. The tables have 16-bit keys, so larger numbers are turned away; 65536 would
// otherwise be cut to 0 and find another point's site. Callers must expect null.
const CSite* CLocatorView::AlarmPointSite(int point) const {
    const CLocatorDoc* doc = GetDocument();
    if (!doc || point < 0 || point > 0xFFFF) {
        return nullptr;
    }
    // A class test by the run-time class records: the marks ask for every alarm at each paint.
    if (const CObject* object = doc->m_AlarmSites.Get(static_cast<uint16_t>(point));
        object && object->IsKindOf(RUNTIME_CLASS(CSite))) {
        return static_cast<const CSite*>(object);
    }
    auto it = doc->m_AlarmToAuxSite.find(static_cast<uint16_t>(point));
    return it != doc->m_AlarmToAuxSite.end() ? it->second : nullptr;
}

void CLocatorView::CollectAlarmMarks(std::vector<MapMark>& marks) const {
    CMor3App* app = GetMor3App();
    if (!app) {
        return;
    }
    // The three totals are read once and cap the loop below: with a shunted total of 2, the tests
    // for shunted stop after two have been met, wherever in the table they stand.
    const int shuntedCount = NoOfShuntedAlarms().load();
    const int ackedCount = NoOfAckedAlarms().load();
    const int activeCount = CLocatorDoc::NoOfActiveAlarms();
    int shuntedMet = 0;
    int ackedMet = 0;
    int activeMet = 0;
    const int alarms = std::min(app->AlarmCount(), mor::devices::AlarmStateTable::Size);
    for (int i = 0; i < alarms; ++i) {
        // The words change under us; one reading serves the whole decision.
        const uint32_t s = app->AlarmStates().Get(i).value_or(0);
        const bool onMap = (s & State::OnCurrentMap) != 0;
        Overlay overlay = Overlay::None;
        Frame frame = Frame::None;
        if (shuntedMet < shuntedCount && (s & State::Shunted)) {
            // Counted before the map test, because an alarm on another map uses up the total as
            // well.
            ++shuntedMet;
            if (!onMap) {
                continue;
            }
            overlay = Overlay::Shunted;
        }
        // Standby replaces a shunted overlay, and thereby also lets the alarm have a frame below.
        // An alarm left as shunted gets a frame only when it is in trouble.
        if ((s & State::Standby) && onMap) {
            overlay = Overlay::Standby;
        }
        if (overlay != Overlay::Shunted || (s & State::Trouble)) {
            const bool trouble = (s & State::Trouble) != 0;
            // Bit 0 must be set in both this test and the active one, and bit 2 tells them apart,
            // so no alarm passes both. Low bytes 0x05 and 0x8D pass here, 0x01, 0x03 and 0x89 pass
            // as active, and 0x0D passes neither, since bit 3 counts only together with bit 7.
            if (ackedMet < ackedCount && ((s & 0x0Fu) == 0x05u || (s & 0x8Fu) == 0x8Du)) {
                ++ackedMet;
                if (!onMap) {
                    continue;
                }
                frame = trouble ? Frame::AcknowledgedTrouble : Frame::Acknowledged;
            }
            if (activeMet < activeCount && ((s & 0x0Du) == 0x01u || (s & 0x8Du) == 0x89u)) {
                ++activeMet;
                if (!onMap) {
                    continue;
                }
                frame = trouble ? Frame::ActiveTrouble : Frame::Active;
            }
        }
        // Leaves before the site lookup, which is then made only for alarms that have something to
        // show.
        if (overlay == Overlay::None && frame == Frame::None) {
            continue;
        }
        const CSite* site = AlarmPointSite(i);
        if (!site) {
            continue;
        }
        if (overlay != Overlay::None) {
            marks.push_back(MapMark::Icon(site->m_Location, overlay == Overlay::Shunted
                                                                ? MapIcon::kShuntedMark
                                                                : MapIcon::kStandbyMark));
        }
        const CRect outer = site->GetBoundingRect();
        CRect inner = outer;
        // The inner frame lies one pixel inside the bounding rectangle, on the same rectangle as
        // the selection frame, which leaves the outer one free for the outline.
        inner.DeflateRect(1, 1);
        switch (frame) {
        case Frame::None:
            break;
        case Frame::Acknowledged:
            marks.push_back(MapMark::Frame(inner, MapPen::Acknowledged));
            break;
        case Frame::Active:
            marks.push_back(MapMark::Frame(inner, MapPen::Active));
            marks.push_back(MapMark::Frame(outer, MapPen::Outline));
            break;
        // Trouble looks the same whether acknowledged or active; both get the trouble frame and
        // the outline.
        case Frame::AcknowledgedTrouble:
        case Frame::ActiveTrouble:
            marks.push_back(MapMark::Frame(inner, MapPen::Trouble));
            marks.push_back(MapMark::Frame(outer, MapPen::Outline));
            break;
        }
    }
}

void CLocatorView::DrawBlinking(CDC* pDC) {
    // Sites are inverted in one phase of the blink only; in the other the freshly painted map is
    // left as it is.
    if (!m_bBlinkInverted) {
        return;
    }
    for (uint16_t point : m_Blinking) {
        const CSite* site = AlarmPointSite(point);
        if (!OnCurrentMap(site)) {
            continue;
        }
        CRect rect = site->GetBoundingRect();
        // Three pixels in, the inverted area starts inside the rectangles used for the alarm and
        // selection frames.
        rect.DeflateRect(3, 3);
        pDC->InvertRect(&rect);
    }
}
