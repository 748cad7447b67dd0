#pragma once
// What a paint of the shown map draws over its picture, as marks in drawing order (site icons,
// the selection, the alarms' icons and frames), and the picture with those marks on it as the
// last paint composed it. The map is painted again and again with nothing on it changed (every
// blink, every part uncovered): a paint whose marks, picture and icons are those of the last
// one copies the composed picture in one blit instead of drawing every icon and frame again; a
// paint where a few marks changed draws again only the part of the picture they reach.

#include "platform/afx/AfxTypes.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/Geometry.h"

#include <cstdint>
#include <vector>

class CDC;
namespace mor::imaging {
class Picture;
} // namespace mor::imaging

// The pens of the map's frames.
enum class MapPen : uint8_t {
    None = 0,
    Selection,    // 3 pixels, green
    Active,       // 3 pixels, red
    Acknowledged, // 3 pixels, blue
    Trouble,      // 3 pixels inside the frame, amber
    Outline,      // 1 pixel, black
};

struct MapMark {
    enum class Kind : uint8_t { None = 0, Icon, Frame };
    Kind kind = Kind::None;
    MapPen pen = MapPen::None; // a frame's pen
    UINT icon = 0;             // an icon's resource number, drawn at rect's top left corner
    CRect rect;                // a frame's rectangle (right and bottom edges outside it)

    static MapMark Icon(CPoint at, UINT id) {
        return {Kind::Icon, MapPen::None, id, CRect(at.x, at.y, at.x, at.y)};
    }
    static MapMark Frame(const CRect& rect, MapPen pen) { return {Kind::Frame, pen, 0, rect}; }
    bool operator==(const MapMark& other) const {
        return kind == other.kind && pen == other.pen && icon == other.icon && rect == other.rect;
    }
};

class MapLayer {
public:
    MapLayer();
    MapLayer(const MapLayer&) = delete;
    MapLayer& operator=(const MapLayer&) = delete;

    // Draws `picture` (when loaded) and then `marks` on `dc`.
    void Paint(CDC& dc, const mor::imaging::Picture& picture, const std::vector<MapMark>& marks);
    // The picture was loaded again or let go: the next paint composes anew.
    void Forget() { m_valid = false; }

    // Draws the marks on `dc` as they are, in order.
    void DrawMarks(CDC& dc, const std::vector<MapMark>& marks);

private:
    // The marks at `only` (all when null).
    void DrawMarks(CDC& dc, const std::vector<MapMark>& marks, const std::vector<size_t>* only);
    CPen* PenOf(MapPen pen);
    // The pixels a mark may touch, in logical coordinates (`image`: an icon's picture).
    CRect Reach(const MapMark& mark, HICON image);
    void Compose(const mor::imaging::Picture& picture, const CRect& rect,
                 const std::vector<MapMark>& marks);
    // Draws again only the part of the composed picture that changed marks reach; false when
    // too much changed for that to pay (the caller composes whole).
    bool Recompose(const mor::imaging::Picture& picture, const CRect& rect,
                   const std::vector<MapMark>& marks);
    void FindMarksBeyond(const CRect& rect);

    CPen m_selection;
    CPen m_active;
    CPen m_acknowledged;
    CPen m_trouble;
    CPen m_outline;
    // The last composition: the picture's place, its marks, the icons' generation.
    CBitmap m_composed;
    bool m_valid = false;
    CRect m_rect;
    uint64_t m_imagesGeneration = 0;
    std::vector<MapMark> m_marks;
    std::vector<size_t> m_beyond; // the marks that reach beyond the picture
};
