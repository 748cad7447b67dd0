// The on-screen gestures of dome steering, in the single-camera view of live video: a drag
// from inside the steering zone (more than 50 pixels from every border) steers, the modifier
// keys choosing pan and tilt, zoom, focus or iris; a press by the border nudges; a double-click
// slews; an armed zoom box zooms in on the box drawn.
#include "readerctl/steering/PtzSteering.h"

#include "platform/vb/VbPictureBox.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DisplayService.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace mor::readerctl {

namespace {

constexpr float kBorderZone = 50;
// A drag must pass this distance before it picks a direction. It is also the shortest line drawn
// for a chosen direction and the zero point of the speed scale in ShowDragSpeed.
constexpr float kChoiceDistance = 20;
// This cap also keeps the speed in range: floor((50 - 20) / 3.1) + 1 = 10, the highest speed
// SpeedCode knows. A line of 60 would give 13, which SpeedCode turns into the slowest code.
constexpr float kLongestLine = 50;
// A COLORREF holds red in its lowest byte and blue in its third, so these values read backwards
// from RGB notation.
constexpr COLORREF kLineRed = 0x000000FF;
constexpr COLORREF kPanTiltGreen = 0x0000FF00;
constexpr COLORREF kZoomBlue = 0x00FF9696;
constexpr COLORREF kFocusYellow = 0x0000FFFF;
constexpr COLORREF kIrisWhite = 0x00FFFFFF;

// A value in 64ths of a length, as a byte: nearest, halves to even; none when it does not fit.
std::optional<uint8_t> Sixty4ths(float offset, float length) {
    // An area without size has no fractions; this also keeps the division from a zero divisor.
    if (length <= 0) {
        return std::nullopt;
    }
    // An offset of 160 in a length of 640 gives 16; an offset of 25 gives 2.5, which rounds to 2.
    const double value = std::nearbyint(double(offset) * 64.0 / double(length));
    // The range is tested before the cast, because converting a double that does not fit a byte is
    // undefined. Values above 64, from points beyond the length, still pass up to 255.
    if (value < 0 || value > 255) {
        return std::nullopt;
    }
    return uint8_t(value);
}

// Directions up and down of each drag kind, and whether a direction is horizontal.
struct KindDirections {
    int16_t up;
    int16_t down;
};
// Kinds without directions, kDragNone among them, give none, and the callers take that as "this
// drag steers nothing".
std::optional<KindDirections> VerticalOf(int16_t kind) {
    switch (kind) {
    case kDragPanTilt:
        return KindDirections{2, 3};
    case kDragZoom:
        return KindDirections{4, 5};
    case kDragFocus:
        // Focus runs the other way round from the other kinds: up is the higher code, 7, and down
        // is 6.
        return KindDirections{7, 6};
    case kDragIris:
        return KindDirections{8, 9};
    default:
        return std::nullopt;
    }
}

} // namespace

// The corner comes from the first cell and the size from the layout; with no cells the corner
// stays at 0, 0.
PtzSteering::Area PtzSteering::PictureArea() const {
    const ScreenLayoutState& layout = m_control.Display().Layout();
    Area area;
    if (!layout.Cells.empty()) {
        area.left = float(layout.Cells[0].Left);
        area.top = float(layout.Cells[0].Top);
    }
    area.width = float(layout.ShownWidth());
    area.height = float(layout.ShownHeight());
    return area;
}

// Sets the offsets that EndZoomBox later measures the box from. BeginPtzDrag does not set them, so
// this has to run for the same press, or the box is measured from an earlier one. With the area's
// left at 10 and a width of 640, a press at x = 330 gives offset 320 and target 32, the middle.
void PtzSteering::SetPressTarget(float x, float y) {
    const Area area = PictureArea();
    PtzPressOffsetX = x - area.left;
    PtzPressOffsetY = y - area.top;
    // The offset keeps its sign but the target takes its size only. A value that does not fit a
    // byte leaves the previous target standing.
    if (std::optional<uint8_t> tx = Sixty4ths(std::fabs(PtzPressOffsetX), area.width)) {
        PtzTargetX = *tx;
    }
    if (std::optional<uint8_t> ty = Sixty4ths(std::fabs(PtzPressOffsetY), area.height)) {
        PtzTargetY = *ty;
    }
}

int16_t PtzSteering::DragKindFromShift(int16_t shift) {
    int16_t kind = kDragPanTilt;
    const char* letter = "P";
    COLORREF fill = kPanTiltGreen;
    // The shift value is a bit mask: 1 is Shift, 2 is Ctrl and 4 is Alt. Each case matches one key
    // alone, so a combination such as 3 steers pan and tilt.
    switch (shift) {
    case 1:
        kind = kDragIris;
        letter = "I";
        fill = kIrisWhite;
        break;
    case 2:
        kind = kDragZoom;
        letter = "Z";
        fill = kZoomBlue;
        break;
    case 4:
        kind = kDragFocus;
        letter = "F";
        fill = kFocusYellow;
        break;
    default:
        break;
    }
    if (m_marks.lblSpeed) {
        m_marks.lblSpeed->caption = letter;
    }
    if (m_marks.shape1) {
        m_marks.shape1->fillColor = fill;
    }
    return kind;
}

// Turns the length of the drawn line into a speed: 20 pixels give 1, 35 give floor(4.8) + 1 = 5,
// and 50 give 10. The caller passes ends that are 20 to 50 apart.
int16_t PtzSteering::ShowDragSpeed(float a, float b) {
    const auto speed =
        int16_t(std::floor((std::fabs(double(b) - double(a)) - kChoiceDistance) / 3.1) + 1);
    if (m_marks.lblSpeed) {
        m_marks.lblSpeed->caption = std::to_string(speed);
    }
    return speed;
}

float PtzSteering::ClampDragLength(float d) {
    if (std::fabs(d) < kLongestLine) {
        return d;
    }
    return d < 0 ? -kLongestLine : kLongestLine;
}

void PtzSteering::BeginPtzDrag(int16_t shift, float x, float y) {
    const Area area = PictureArea();
    // An armed zoom box takes the press before steering or nudging is considered. A press outside
    // the picture area gives the box up and tells the container so.
    if (ZoomBoxArmed) {
        if (!area.Contains(x, y)) {
            ZoomBoxArmed = false;
            ZoomBoxActive = false;
            m_control.Raise().GenericCommand(ContainerCommand::ZoomBoxEnded);
            return;
        }
        // Drawing the box steers nothing.
        ZoomBoxActive = true;
        // With this kind TrackPtzDrag picks no direction and DrawDragLine returns at once, so only
        // the box follows the mouse.
        PtzDragKind = kDragNone;
        PtzPressX = x;
        PtzPressY = y;
        return;
    }
    PtzPressInPicture = area.Contains(x, y);
    const CSize scale = m_control.Picture1().ImageSize();
    const float scaleWidth = float(scale.cx);
    const float scaleHeight = float(scale.cy);
    // The steering zone is measured against the whole image, while the nudges below also need the
    // press to lie inside the picture area.
    if (kBorderZone < x && x < scaleWidth - kBorderZone && kBorderZone < y &&
        y < scaleHeight - kBorderZone) {
        // This comes before the marks are placed, because it sets the fill colour that the label
        // copies as its background.
        PtzDragKind = DragKindFromShift(shift);
        PtzPressX = x;
        PtzPressY = y;
        if (vb::VbLine* line = m_marks.line1) {
            // The line shrinks to the press point and stays hidden until ShowDirectionLine runs
            // for a chosen direction.
            line->x1 = line->x2 = int(x);
            line->y1 = line->y2 = int(y);
            line->visible = false;
        }
        if (vb::VbShape* square = m_marks.shape1) {
            square->top = int(y - float(square->height) / 2);
            square->left = int(x - float(square->width) / 2);
            square->visible = true;
            if (vb::VbLabel* label = m_marks.lblSpeed) {
                label->top = int(float(square->top) + float(square->height) / 5);
                label->left = int(float(square->left) + float(square->width) / 3.6f);
                label->opaque = true;
                label->backColor = square->fillColor;
                label->visible = true;
            }
        }
        PtzDragStarted = true;
        // Until the mouse has moved far enough no motion is wanted, so a motion still running is
        // stopped by the pump's next pass.
        PtzDirection = kNoMotion;
        m_control.Picture1().Refresh();
        return;
    }
    PtzDragKind = kDragNone;
    if (!PtzPressInPicture) {
        return;
    }
    // The first match wins and the vertical borders are tested first, so a press in the top left
    // corner nudges up, not left. Only the pending action is set here; the pump sends it.
    if (y < kBorderZone && y > area.top) {
        PtzPendingAction = kNudgeUp;
    } else if (y > scaleHeight - kBorderZone && y < area.top + area.height) {
        PtzPendingAction = kNudgeDown;
    } else if (x < kBorderZone && x > area.left) {
        PtzPendingAction = kNudgeLeft;
    } else if (x > scaleWidth - kBorderZone && x < area.left + area.width) {
        PtzPendingAction = kNudgeRight;
    }
}

void PtzSteering::ShowDirectionLine() {
    if (vb::VbLine* line = m_marks.line1) {
        line->borderColor = kLineRed;
        line->visible = true;
    }
}

// The longer axis chooses the direction and a tie counts as horizontal: a drag of 30 right and 40
// up steers up, code 2. A chosen direction stays when the mouse comes back within the choice
// distance; only the speed falls then.
void PtzSteering::TrackPtzDrag(float x, float y) {
    PtzDragDX = x - PtzPressX;
    PtzDragDY = y - PtzPressY;
    const float adx = std::fabs(PtzDragDX);
    const float ady = std::fabs(PtzDragDY);
    if (PtzDragStarted) {
        if (PtzDragKind == kDragPanTilt) {
            if (ady > adx) {
                if (ady > kChoiceDistance) {
                    PtzDirection = PtzDragDY > 0 ? 3 : 2;
                    ShowDirectionLine();
                }
            } else if (adx > kChoiceDistance) {
                PtzDirection = PtzDragDX > 0 ? 1 : 0;
                ShowDirectionLine();
            }
        } else if (std::optional<KindDirections> vertical = VerticalOf(PtzDragKind);
                   vertical && ady > adx && ady > kChoiceDistance) {
            PtzDirection = PtzDragDY > 0 ? vertical->down : vertical->up;
            ShowDirectionLine();
        }
    }
    DrawDragLine(x, y);
    if (ZoomBoxArmed && ZoomBoxActive) {
        DrawZoomBox(x, y);
    }
    m_control.Picture1().Refresh();
}

void PtzSteering::DrawDragLine(float x, float y) {
    const std::optional<KindDirections> vertical = VerticalOf(PtzDragKind);
    if (!vertical) {
        return; // no drag kind draws nothing
    }
    vb::VbLine* line = m_marks.line1;
    // Before a direction is chosen the line just follows the mouse unseen, and the speed is held
    // at 0.
    if (PtzDirection == kNoMotion) {
        if (line) {
            line->x1 = int(PtzPressX);
            line->y1 = int(PtzPressY);
            line->x2 = int(x);
            line->y2 = int(y);
        }
        PtzSpeed = 0;
        return;
    }
    const bool horizontal = PtzDragKind == kDragPanTilt && (PtzDirection == 0 || PtzDirection == 1);
    // The direction can also be written by Send_PTZ_Command or the Custom rows. One that does not
    // belong to this drag kind is left alone, together with its speed.
    const bool ofKind =
        horizontal || PtzDirection == vertical->up || PtzDirection == vertical->down;
    if (!ofKind) {
        return;
    }
    // The line runs 20 to 50 pixels along the direction's axis.
    const bool towardsLess = horizontal ? PtzDirection == 0 : PtzDirection == vertical->up;
    const float press = horizontal ? PtzPressX : PtzPressY;
    const float c = ClampDragLength(horizontal ? PtzDragDX : PtzDragDY);
    float end = press + c;
    // The line never turns round or gets shorter than 20 pixels. With the press at 200 and
    // direction left, a mouse at 190 gives c = -10, so the end is put at 180 and the speed is 1.
    if (towardsLess && c >= -kChoiceDistance) {
        end = press - kChoiceDistance;
    } else if (!towardsLess && c <= kChoiceDistance) {
        end = press + kChoiceDistance;
    }
    if (line) {
        line->x1 = int(PtzPressX);
        line->y1 = int(PtzPressY);
        line->x2 = horizontal ? int(end) : int(PtzPressX);
        line->y2 = horizontal ? int(PtzPressY) : int(end);
    }
    // The speed follows from the drawn line, so the pump sends what the user sees.
    PtzSpeed = ShowDragSpeed(press, end);
}

void PtzSteering::DrawZoomBox(float x, float y) {
    m_control.Picture1().SetMousePointer(vb::VbPictureBox::kCrossPointer);
    const Area area = PictureArea();
    // Cuts one axis of the box to the picture area, given a press inside it, which BeginPtzDrag
    // has checked. For an edge of 0 and a length of 640, a press at 30 dragged to -5 gives 0 and
    // 30; a press at 600 dragged to 700 gives 600 and 40.
    auto span = [](float press, float at, float edge, float length) {
        float from = std::min(press, at);
        float extent = std::fabs(at - press);
        if (from < edge) {
            from = edge;
            extent = press - edge;
        } else if (from + extent > edge + length) {
            extent = length - (from - edge);
        }
        return std::pair{from, extent};
    };
    const auto [left, width] = span(PtzPressX, x, area.left, area.width);
    const auto [top, height] = span(PtzPressY, y, area.top, area.height);
    if (vb::VbShape* box = m_marks.shape2) {
        box->left = int(left);
        box->top = int(top);
        box->width = int(width);
        box->height = int(height);
        box->visible = true;
    }
}

// The zoom box, shape2, is not hidden here; EndZoomBox does that.
void PtzSteering::HideDragMarks() {
    for (vb::VbShape* shape : {m_marks.shape1}) {
        if (shape) {
            shape->visible = false;
        }
    }
    if (m_marks.line1) {
        m_marks.line1->visible = false;
    }
    if (m_marks.lblSpeed) {
        m_marks.lblSpeed->visible = false;
    }
}

void PtzSteering::EndPtzDrag(float x, float y) {
    HideDragMarks();
    PtzSpeed = 0;
    // The release sends nothing itself: the pump's next pass finds no motion wanted and sends the
    // stop.
    PtzDirection = kNoMotion;
    PtzDragKind = kDragNone;
    if (ZoomBoxArmed && ZoomBoxActive) {
        EndZoomBox(x, y);
    }
    m_control.Picture1().Refresh();
}

void PtzSteering::EndZoomBox(float x, float y) {
    const Area area = PictureArea();
    // A release left of or above the area counts as its edge; one beyond the right or bottom is
    // cut in span below.
    const float rx = std::max(x - area.left, 0.0f);
    const float ry = std::max(y - area.top, 0.0f);
    ZoomBoxArmed = false;
    ZoomBoxActive = false;
    if (m_marks.shape2) {
        m_marks.shape2->visible = false;
    }
    m_control.Picture1().SetMousePointer(vb::VbPictureBox::kDefaultPointer);

    auto span = [](float pressOffset, float r, float length) {
        const float origin = std::min(pressOffset, r);
        float extent = std::fabs(r - pressOffset);
        if (origin + extent > length) {
            extent = length - origin;
        }
        return std::pair{origin, extent};
    };
    const auto [ox, dx] = span(PtzPressOffsetX, rx, area.width);
    const auto [oy, dy] = span(PtzPressOffsetY, ry, area.height);
    // The target is the box's upper left corner for now; it moves to the centre once the size is
    // known.
    if (std::optional<uint8_t> tx = Sixty4ths(ox, area.width)) {
        PtzTargetX = *tx;
    }
    if (std::optional<uint8_t> ty = Sixty4ths(oy, area.height)) {
        PtzTargetY = *ty;
    }
    // Sixty-fourths of the box, the integer quotient of the rounded product.
    auto size64 = [](float d, float length) -> int64_t {
        // The length is rounded before the division, so one below half a pixel becomes 0 and needs
        // the test. A side of 160 in a length of 640 gives 10240 / 640 = 16.
        const auto l = int64_t(std::nearbyint(double(length)));
        if (l == 0) {
            return 0;
        }
        return std::llabs(int64_t(std::nearbyint(double(d) * 64.0)) / l);
    };
    const int64_t hx = size64(dx, area.width);
    const int64_t hy = size64(dy, area.height);
    // The longer side in pixels decides the size sent. A click without a drag gives 0 and asks for
    // no zoom, though the box still ends.
    const int64_t size = dx >= dy ? hx : hy;
    if (size > 0) {
        // The size goes out less one, so 1 to 64 become 0 to 63. A corner at 16 with a side of 16
        // gives the centre 16 + 8 = 24, and the limit of 255 keeps the byte from wrapping.
        PtzTargetWidth = uint8_t(std::min<int64_t>(size - 1, 63));
        PtzTargetX = uint8_t(std::min<int64_t>(PtzTargetX + hx / 2, 255));
        PtzTargetY = uint8_t(std::min<int64_t>(PtzTargetY + hy / 2, 255));
        PtzPendingAction = kAutoZoomIn;
    }
    m_control.Raise().GenericCommand(ContainerCommand::ZoomBoxEnded);
}

void PtzSteering::Picture1_DblClick() {
    if (PtzPressInPicture) {
        // This replaces a nudge still waiting from the first press. The slew goes to the target
        // that SetPressTarget stored.
        PtzPendingAction = kAutoSlew;
    }
}

} // namespace mor::readerctl
