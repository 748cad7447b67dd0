#include "console/mapview/MapLayer.h"

#include "platform/afx/DC.h"
#include "platform/afx/Resources.h"
#include "platform/imaging/Picture.h"

#include <iterator>

namespace {

// The icons of one paint: most marks repeat the icon before them.
class IconFinder {
public:
    HICON Find(UINT id) {
        if (!m_found || id != m_id) {
            m_image = mor::afx::FindImage(mor::afx::ResourceKind::Icon, id);
            m_id = id;
            m_found = true;
        }
        return m_image;
    }

private:
    bool m_found = false;
    UINT m_id = 0;
    HICON m_image = nullptr;
};

} // namespace

MapLayer::MapLayer()
    : m_selection(PS_SOLID, 3, RGB(0, 220, 0)), m_active(PS_SOLID, 3, RGB(255, 0, 0)),
      m_acknowledged(PS_SOLID, 3, RGB(0, 0, 255)), m_trouble(PS_INSIDEFRAME, 3, RGB(255, 220, 0)),
      m_outline(PS_SOLID, 1, RGB(0, 0, 0)) {}

void MapLayer::DrawMarks(CDC& dc, const std::vector<MapMark>& marks) {
    DrawMarks(dc, marks, nullptr);
}

void MapLayer::DrawMarks(CDC& dc, const std::vector<MapMark>& marks,
                         const std::vector<size_t>* only) {
    CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
    CPen* oldPen = dc.GetCurrentPen();
    IconFinder icons;
    const auto draw = [&](const MapMark& mark) {
        if (mark.kind == MapMark::Kind::Icon) {
            dc.DrawIcon(mark.rect.TopLeft(), icons.Find(mark.icon));
        } else if (CPen* pen = PenOf(mark.pen); mark.kind == MapMark::Kind::Frame && pen) {
            dc.SelectObject(pen);
            dc.Rectangle(&mark.rect);
        }
    };
    if (only != nullptr) {
        for (size_t index : *only) {
            draw(marks[index]);
        }
    } else {
        for (const MapMark& mark : marks) {
            draw(mark);
        }
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

CPen* MapLayer::PenOf(MapPen pen) {
    CPen* const pens[] = {nullptr,         &m_selection, &m_active,
                          &m_acknowledged, &m_trouble,   &m_outline};
    const auto index = static_cast<size_t>(pen);
    return index < std::size(pens) ? pens[index] : nullptr;
}

CRect MapLayer::Reach(const MapMark& mark, HICON image) {
    if (mark.kind == MapMark::Kind::Icon) {
        return CRect(mark.rect.TopLeft(), mor::afx::ImageSize(image));
    }
    // A wide pen is centred on the outline, unless it is drawn inside the frame.
    CRect reach = mark.rect;
    if (const CPen* pen = PenOf(mark.pen); pen && pen->m_nStyle != PS_INSIDEFRAME) {
        reach.InflateRect(pen->m_nWidth / 2, pen->m_nWidth / 2);
    }
    return reach;
}

void MapLayer::Paint(CDC& dc, const mor::imaging::Picture& picture,
                     const std::vector<MapMark>& marks) {
    if (!picture.IsLoaded()) {
        DrawMarks(dc, marks);
        return;
    }
    const CRect rect = picture.GetDisplayRect();
    const CSize size = picture.GetSize();
    // Composed apart only where the copy shows exactly what drawing here would: a picture at
    // its own size, on a surface of the composed picture's form.
    if (rect.Width() != size.cx || rect.Height() != size.cy || !dc.DrawsLikeBitmap()) {
        picture.Draw(dc);
        DrawMarks(dc, marks);
        return;
    }
    const uint64_t generation = mor::afx::ImagesGeneration();
    if (!m_valid || rect != m_rect || generation != m_imagesGeneration) {
        Compose(picture, rect, marks);
    } else if (marks != m_marks && !Recompose(picture, rect, marks)) {
        Compose(picture, rect, marks);
    }
    if (!m_valid) {
        picture.Draw(dc);
        DrawMarks(dc, marks);
        return;
    }
    // The parts of marks beyond the picture are drawn here, in their order; the composed
    // picture then covers what they drew on it.
    if (!m_beyond.empty()) {
        DrawMarks(dc, m_marks, &m_beyond);
    }
    CDC source;
    source.CreateCompatibleDC(&dc);
    CBitmap* old = source.SelectObject(&m_composed);
    dc.BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &source, 0, 0, SRCCOPY);
    source.SelectObject(old);
}

bool MapLayer::Recompose(const mor::imaging::Picture& picture, const CRect& rect,
                         const std::vector<MapMark>& marks) {
    // An icon moving or a frame changing its pen changes a few marks in place; anything more
    // is composed whole.
    constexpr size_t kMostChanged = 16;
    if (marks.size() != m_marks.size()) {
        return false;
    }
    IconFinder icons;
    const auto reach = [&](const MapMark& mark) {
        return Reach(mark, mark.kind == MapMark::Kind::Icon ? icons.Find(mark.icon) : nullptr);
    };
    CRect changed;
    size_t changes = 0;
    for (size_t index = 0; index < marks.size(); ++index) {
        if (marks[index] == m_marks[index]) {
            continue;
        }
        if (++changes > kMostChanged) {
            return false;
        }
        changed.UnionRect(changed, reach(m_marks[index]));
        changed.UnionRect(changed, reach(marks[index]));
    }
    CRect dirty;
    if (dirty.IntersectRect(changed, rect)) {
        // The picture and every mark that reaches the changed part are drawn again there, in
        // their order, so what lies under and over a changed mark is as a whole paint leaves it.
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* old = dc.SelectObject(&m_composed);
        dc.SetViewportOrg(-rect.left, -rect.top);
        dc.IntersectClipRect(dirty);
        picture.Draw(dc);
        std::vector<size_t> touching;
        for (size_t index = 0; index < marks.size(); ++index) {
            CRect common;
            if (marks[index].kind != MapMark::Kind::None &&
                common.IntersectRect(reach(marks[index]), dirty)) {
                touching.push_back(index);
            }
        }
        DrawMarks(dc, marks, &touching);
        dc.SelectObject(old);
    }
    m_marks = marks;
    FindMarksBeyond(rect);
    return true;
}

void MapLayer::FindMarksBeyond(const CRect& rect) {
    m_beyond.clear();
    IconFinder icons;
    for (size_t index = 0; index < m_marks.size(); ++index) {
        const MapMark& mark = m_marks[index];
        const HICON image = mark.kind == MapMark::Kind::Icon ? icons.Find(mark.icon) : nullptr;
        const CRect reach = Reach(mark, image);
        CRect inside;
        inside.IntersectRect(reach, rect);
        if (mark.kind != MapMark::Kind::None && inside != reach) {
            m_beyond.push_back(index);
        }
    }
}

void MapLayer::Compose(const mor::imaging::Picture& picture, const CRect& rect,
                       const std::vector<MapMark>& marks) {
    m_valid = false;
    if (m_composed.GetSize() != CSize(rect.Width(), rect.Height()) &&
        !m_composed.CreateBitmap(rect.Width(), rect.Height())) {
        return;
    }
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&m_composed);
    // The picture's logical place lands on the composed picture's corner.
    dc.SetViewportOrg(-rect.left, -rect.top);
    picture.Draw(dc);
    DrawMarks(dc, marks);
    dc.SelectObject(old);
    m_marks = marks;
    FindMarksBeyond(rect);
    m_rect = rect;
    m_imagesGeneration = mor::afx::ImagesGeneration();
    m_valid = true;
}
